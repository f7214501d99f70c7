#pragma once
// Base64 with the standard alphabet (RFC 4648, not URL-safe), for the developer
// dumps that turn stored states into source text and back.

#include <string>

// Three bytes give four characters; a final byte "xx==", a final pair "xxx=".
// No line breaks.
std::string Base64Encode(const unsigned char* data, int size);

// Decodes up to the first character outside the alphabet (the terminating "=", a
// NUL, anything else) and writes at most outSize bytes to out. Bytes not written
// are left as they were. Returns the number of decoded bytes written.
int Base64Decode(const char* text, unsigned char* out, int outSize);
