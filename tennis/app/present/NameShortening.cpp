#include "NameShortening.h"

#include <cctype>
#include <algorithm>
#include <cstring>

namespace {

bool IsDigit(char c) { return std::isdigit((unsigned char)c) != 0; }

// The blank ending the first word that may still be cut to its letter; the
// text's length when there is none. A word of one letter or ending in two
// digits (a year, a seeding) stays as it is.
size_t NextCuttableBlank(const std::string &text)
{
    size_t pos = text.find(' ');
    if (pos == std::string::npos)
        pos = text.size();
    while (pos < text.size() &&
           (pos <= 1 || text[pos - 2] == ' ' || (IsDigit(text[pos - 1]) && IsDigit(text[pos - 2])))) {
        size_t next = text.find(' ', pos + 1);
        pos = next == std::string::npos ? text.size() : next;
    }
    return pos;
}

} // namespace

std::string ShortenNameToWidth(const char *name, int maxWidth, const CTextWidthFn &width)
{
    std::string out = name != nullptr ? name : "";
    while (width(out.c_str()) > maxWidth) {
        // Narrower than even the empty text: nothing fits.
        if (out.empty())
            break;
        size_t pos = NextCuttableBlank(out);
        if (pos >= out.size()) {
            out.pop_back();
            continue;
        }
        // Cut the word before the blank to its first letter.
        size_t start = out.rfind(' ', pos - 1);
        start = start == std::string::npos ? 0 : start + 1;
        out.erase(start + 1, pos - start - 1);
    }
    return out;
}

void ShortenNameToWidth(char *out, int outSize, const char *name, int maxWidth, const CTextWidthFn &width)
{
    if (out == nullptr || outSize <= 0)
        return;
    std::string text = ShortenNameToWidth(name, maxWidth, width);
    size_t n = std::min(text.size(), (size_t)outSize - 1);
    memcpy(out, text.data(), n);
    out[n] = '\0';
}
