// The main of every test executable. Before any test runs, fontconfig is pointed
// at the test fonts (only the DejaVu fonts the setup installs), so text and the
// images drawn with it come out the same on every machine, whatever fonts it
// has. CTest sets the same for the programs the tests start.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
  setenv("FONTCONFIG_FILE", QV_TEST_FONTCONFIG, 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
