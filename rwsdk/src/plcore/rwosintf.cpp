// Default file and string functions of the engine and the routines the engine
// supplies itself: ASCII-only case folding and compare, character search, the
// file-existence test, the absolute-path test and the time text of the debug
// log's banner. The C library is reached only from here.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "rwcore.h"

namespace
{

// fopen without the "t" of text modes: the C library knows no such flag, so
// "at" (the debug log's mode) is opened as "a".
void *DefaultFopen(const RwChar *name, const RwChar *access)
{
    RwChar mode[8];
    size_t n = 0;
    // Keeps at most seven characters, leaving room for the terminator, and drops each "t" wherever
    // it stands: "rt" becomes "r" and "rb" passes unchanged.
    for (const RwChar *c = access; c && *c && n + 1 < sizeof(mode); ++c)
    {
        if (*c != 't')
            mode[n++] = *c;
    }
    mode[n] = '\0';
    return std::fopen(name, mode);
}

// Handles travel through the table as void pointers, and these defaults turn them back into FILE
// pointers. A handle must therefore come from DefaultFopen, or otherwise be a C library stream;
// replacing only some of the slots would mix handle types.
int DefaultFclose(void *fptr) { return std::fclose(static_cast<FILE *>(fptr)); }
size_t DefaultFread(void *addr, size_t size, size_t count, void *fptr)
{
    return std::fread(addr, size, count, static_cast<FILE *>(fptr));
}
size_t DefaultFwrite(const void *addr, size_t size, size_t count, void *fptr)
{
    return std::fwrite(addr, size, count, static_cast<FILE *>(fptr));
}
RwChar *DefaultFgets(RwChar *buffer, int maxLen, void *fptr)
{
    return std::fgets(buffer, maxLen, static_cast<FILE *>(fptr));
}
int DefaultFputs(const RwChar *buffer, void *fptr) { return std::fputs(buffer, static_cast<FILE *>(fptr)); }
int DefaultFeof(void *fptr) { return std::feof(static_cast<FILE *>(fptr)); }
int DefaultFseek(void *fptr, long offset, int origin)
{
    return std::fseek(static_cast<FILE *>(fptr), offset, origin);
}
int DefaultFflush(void *fptr) { return std::fflush(static_cast<FILE *>(fptr)); }
long DefaultFtell(void *fptr) { return std::ftell(static_cast<FILE *>(fptr)); }

// Variable arguments cannot be passed on directly, so they go to the va_list form. There is no
// size argument: the caller must provide room for the whole text and its terminator.
int DefaultSprintf(RwChar *buffer, const RwChar *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = std::vsprintf(buffer, format, args);
    va_end(args);
    return result;
}
int DefaultVsprintf(RwChar *buffer, const RwChar *format, va_list args)
{
    return std::vsprintf(buffer, format, args);
}
// The result is the length the full text would have had, so a value of size or more means it was
// cut. Ten characters printed into a size of 8 store 7 and a terminator, and return 10.
int DefaultSnprintf(RwChar *buffer, size_t size, const RwChar *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}
int DefaultVsnprintf(RwChar *buffer, size_t size, const RwChar *format, va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}
RwChar *DefaultStrcpy(RwChar *dst, const RwChar *src) { return std::strcpy(dst, src); }
// When src has n or more characters no terminator is written, so the caller must add one.
RwChar *DefaultStrncpy(RwChar *dst, const RwChar *src, size_t n) { return std::strncpy(dst, src, n); }
RwChar *DefaultStrcat(RwChar *dst, const RwChar *src) { return std::strcat(dst, src); }
// Here n limits the characters appended, not the size of dst; the terminator comes on top of it.
RwChar *DefaultStrncat(RwChar *dst, const RwChar *src, size_t n) { return std::strncat(dst, src, n); }
RwChar *DefaultStrstr(const RwChar *string, const RwChar *findThis)
{
    // The C++ overload for const text gives a const pointer, while the table slot returns a
    // writable one.
    return const_cast<RwChar *>(std::strstr(string, findThis));
}
int DefaultStrcmp(const RwChar *a, const RwChar *b) { return std::strcmp(a, b); }
int DefaultStrncmp(const RwChar *a, const RwChar *b, size_t n) { return std::strncmp(a, b, n); }
size_t DefaultStrlen(const RwChar *string) { return std::strlen(string); }
// The C library remembers the position between calls and writes terminators into the text. Passing
// null continues the last text, so two scans must not be interleaved.
RwChar *DefaultStrtok(RwChar *string, const RwChar *delimit) { return std::strtok(string, delimit); }
int DefaultSscanf(const RwChar *buffer, const RwChar *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = std::vsscanf(buffer, format, args);
    va_end(args);
    return result;
}

// Written out rather than left to tolower, so the result does not depend on the C locale.
// Characters outside A to Z come back unchanged.
inline int FoldLower(RwChar c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

} // namespace

// Writes every slot of the live table, so a program that wants its own routines must put them in
// after this call.
RwBool _rwStringOpen(void)
{
    RwStringFunctions &s = RWSRCGLOBAL(stringFuncs);
    s.vecSprintf = DefaultSprintf;
    s.vecVsprintf = DefaultVsprintf;
    s.vecStrcpy = DefaultStrcpy;
    s.vecStrncpy = DefaultStrncpy;
    s.vecStrcat = DefaultStrcat;
    s.vecStrncat = DefaultStrncat;
    s.vecStrrchr = StrRChr;
    s.vecStrchr = StrChr;
    s.vecStrstr = DefaultStrstr;
    s.vecStrcmp = DefaultStrcmp;
    s.vecStrncmp = DefaultStrncmp;
    s.vecStricmp = StrICmp;
    s.vecStrlen = DefaultStrlen;
    s.vecStrupr = StrUpr;
    s.vecStrlwr = StrLwr;
    s.vecStrtok = DefaultStrtok;
    s.vecSscanf = DefaultSscanf;
    s.vecSnprintf = DefaultSnprintf;
    s.vecVsnprintf = DefaultVsnprintf;
    return TRUE;
}

void _rwStringClose(void) {}

// Fills every slot, overwriting earlier replacements. The rwfexist default opens files through the
// table, so replacing the open and close slots redirects the existence test as well.
RwBool _rwFileSystemOpen(void)
{
    RwFileFunctions &f = RWSRCGLOBAL(fileFuncs);
    f.rwfexist = rwfexist;
    f.rwfopen = DefaultFopen;
    f.rwfclose = DefaultFclose;
    f.rwfread = DefaultFread;
    f.rwfwrite = DefaultFwrite;
    f.rwfgets = DefaultFgets;
    f.rwfputs = DefaultFputs;
    f.rwfeof = DefaultFeof;
    f.rwfseek = DefaultFseek;
    f.rwfflush = DefaultFflush;
    f.rwftell = DefaultFtell;
    return TRUE;
}

void _rwFileSystemClose(void) {}

RwFileFunctions *RwOsGetFileInterface(void)
{
    if (!RwEngineInstance)
        return nullptr;
    return &RWSRCGLOBAL(fileFuncs);
}

RwBool rwfexist(const RwChar *name)
{
    void *fp = RwFopen(name, "rb");
    if (!fp)
        return FALSE;
    RwFclose(fp);
    return TRUE;
}

// Null on either side gives 0, the same as equal texts, so callers that must tell them apart have
// to test for null first.
int StrICmp(const RwChar *string1, const RwChar *string2)
{
    if (!string1 || !string2)
        return 0;
    for (;; ++string1, ++string2)
    {
        int a = FoldLower(*string1);
        int b = FoldLower(*string2);
        // The signed difference orders bytes from 0x80 up before ASCII: 0xE9 against "a" gives -23
        // - 97 = -120. A shorter text sorts before a longer one with the same ASCII start, since
        // its terminator is 0.
        if (a != b)
            return static_cast<RwInt8>(a) - static_cast<RwInt8>(b);
        if (a == 0)
            return 0;
    }
}

// Changes the caller's text in place, so it must be writable; a string literal must not be passed.
RwChar *StrUpr(RwChar *string)
{
    for (RwChar *c = string; c && *c; ++c)
    {
        if (*c >= 'a' && *c <= 'z')
            *c = static_cast<RwChar>(*c - 'a' + 'A');
    }
    return string;
}

RwChar *StrLwr(RwChar *string)
{
    for (RwChar *c = string; c && *c; ++c)
    {
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<RwChar>(*c - 'A' + 'a');
    }
    return string;
}

RwChar *StrChr(const RwChar *s, int findThis)
{
    RWASSERTRET(NULL != s, nullptr);
    const RwChar *string = s;
    const RwChar want = static_cast<RwChar>(findThis);
    for (;; ++string)
    {
        // The match is tested before the terminator, so searching for 0 finds the end of the text
        // instead of giving null.
        if (*string == want)
            return const_cast<RwChar *>(string);
        if (*string == '\0')
            return nullptr;
    }
}

RwChar *StrRChr(const RwChar *s, int findThis)
{
    RWASSERTRET(NULL != s, nullptr);
    const RwChar *string = s;
    // Only the low byte of findThis counts: 0x141 searches for 0x41, the letter A.
    const RwChar want = static_cast<RwChar>(findThis);
    const RwChar *found = nullptr;
    for (;; ++string)
    {
        // Remembers the latest match and goes on to the terminator, which is itself compared, so
        // searching for 0 gives the end of the text.
        if (*string == want)
            found = string;
        if (*string == '\0')
            return const_cast<RwChar *>(found);
    }
}

RwBool _rwPathIsAbsolute(const RwChar *path)
{
    if (!path || path[0] == '\0')
        return FALSE;
    if (path[0] == '\\')
        return TRUE;
    const bool letter = (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
    // Reading path[1] is within the text because path[0] is not the terminator. The colon is
    // enough: "C:data" counts as absolute, while a path starting with a forward slash does not.
    return (letter && path[1] == ':') ? TRUE : FALSE;
}

RwChar *OsTimeText(RwChar *buffer, RwInt32 bufferSize)
{
    std::time_t now = std::time(nullptr);
    const RwChar *text = std::ctime(&now);
    // bufferSize is checked before the conversion to size_t below, where a negative value would
    // become a huge one.
    if (!text || !buffer || bufferSize <= 0)
        return nullptr;
    const size_t length = std::strlen(text);
    // ctime's usual 25 characters need a bufferSize of at least 27, since 25 >= 27 - 1 is false.
    if (length >= static_cast<size_t>(bufferSize) - 1)
        return nullptr;
    // ctime returns storage that its next call may overwrite, so the text is copied out together
    // with its terminator.
    std::memcpy(buffer, text, length + 1);
    return buffer;
}
