#include <utility>

#include "Quorvel/FactoryPresets.h"
#include "Quorvel/Quorvel.h"

namespace
{

// Expands one table row into the 42 double arguments of MakePreset.
template <std::size_t... I>
void makeFactoryPreset(IEffectBase* plug, const FactoryPreset& preset, std::index_sequence<I...>)
{
  plug->MakePreset(preset.name, FactoryPresetValue(preset, static_cast<int>(I))...);
}

}  // namespace

void Quorvel::CreatePresets()
{
  // Runs before CreateParams: every parameter is still of kind none, so
  // MakePreset reads every value as a double, which is how they are passed.
  for (const FactoryPreset& preset : factoryPresets)
    makeFactoryPreset(this, preset, std::make_index_sequence<kNumParams>{});
}
