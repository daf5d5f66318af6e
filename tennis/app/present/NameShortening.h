// Shortening a player's name to a pixel width: words before the last are cut
// to their first letter (a word of one letter or ending in two digits is left
// alone), then letters are dropped from the end.
#pragma once

#include <functional>
#include <string>

using CTextWidthFn = std::function<int(const char *)>;

// The name shortened until width(out) is at most maxWidth; the empty text
// when even that is too wide.
std::string ShortenNameToWidth(const char *name, int maxWidth, const CTextWidthFn &width);
// The same into a character buffer of outSize bytes (always terminated).
void ShortenNameToWidth(char *out, int outSize, const char *name, int maxWidth, const CTextWidthFn &width);
