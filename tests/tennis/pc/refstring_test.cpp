/*
 * Checks when CRefString shares its buffer by comparing c_str() addresses, since equal text alone
 * cannot tell a shared buffer from a copy. Strings pass through copying, writing, locking,
 * appending and shrinking, with the reference count, length and capacity read after the steps that
 * change them. Direct writes go through GetBuffer, then the characters, then ReleaseBuffer, which
 * settles the length.
 */
#include "RefString.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(RefString, CopiesShareOneCountedBufferAndWritingMakesItUnique)
{
    CRefString a("abc");
    CRefString b(a);
    CRefString c;
    c = b;
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.c_str(), c.c_str());
    EXPECT_EQ(3, a.RefCount());

    // Asking for 2 characters while 3 are held must not cut the text: the private copy still ends
    // as "Xbc". Leaving the shared buffer takes its count from 3 to 2.
    char *w = b.GetBuffer(2);
    EXPECT_NE(a.c_str(), w);
    w[0] = 'X';
    b.ReleaseBuffer();
    EXPECT_STREQ("abc", a.c_str());
    EXPECT_STREQ("Xbc", b.c_str());
    EXPECT_EQ(2, a.RefCount());
    EXPECT_EQ(1, b.RefCount());

    c.MakeUnique();
    EXPECT_NE(a.c_str(), c.c_str());
    EXPECT_EQ(1, a.RefCount());

    CRefString &same = a;
    // With a count of 1, releasing the old buffer before taking the new one would free the very
    // text being assigned.
    a = same; // self-assignment
    EXPECT_STREQ("abc", a.c_str());
    EXPECT_EQ(1, a.RefCount());
    c.Release();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_STREQ("", c.c_str());
}

TEST(RefString, LockedBufferIsNeverShared)
{
    CRefString a("locked");
    char *chars = a.LockBuffer();
    // A count of -1 marks the locked state; copies taken meanwhile get their own buffer with a
    // count of 1, and sharing resumes after UnlockBuffer.
    EXPECT_EQ(-1, a.RefCount());
    CRefString b(a);
    CRefString c;
    c = a;
    EXPECT_NE(chars, b.c_str());
    EXPECT_NE(chars, c.c_str());
    EXPECT_STREQ("locked", b.c_str());
    EXPECT_STREQ("locked", c.c_str());
    EXPECT_EQ(1, b.RefCount());
    chars[0] = 'L'; // writing through the locked buffer reaches no copy
    EXPECT_STREQ("Locked", a.c_str());
    EXPECT_STREQ("locked", b.c_str());
    a.UnlockBuffer();
    EXPECT_EQ(1, a.RefCount());
    CRefString d(a);
    EXPECT_EQ(a.c_str(), d.c_str());
}

TEST(RefString, AppendsGrowInPlaceOnlyWhenUnsharedWithRoom)
{
    CRefString a;
    char *buffer = a.GetBuffer(10);
    strcpy(buffer, "ab");
    // -1 has the length measured up to the terminator that strcpy wrote: 2 here, while the
    // capacity stays 10.
    a.ReleaseBuffer(-1);
    EXPECT_EQ(2, a.GetLength());
    EXPECT_EQ(10, a.GetCapacity());

    a += "cd";
    a += 'e';
    EXPECT_EQ(buffer, a.c_str()); // room: in place
    EXPECT_STREQ("abcde", a.c_str());

    CRefString shared(a);
    a += CRefString("f");
    EXPECT_NE(buffer, a.c_str()); // shared: a new buffer of the combined length
    EXPECT_STREQ("abcdef", a.c_str());
    EXPECT_EQ(6, a.GetCapacity());
    EXPECT_STREQ("abcde", shared.c_str());

    const char *full = a.c_str();
    a += "g"; // no room left
    EXPECT_NE(full, a.c_str());
    EXPECT_STREQ("abcdefg", a.c_str());

    // The source points into the string's own buffer. If growing from 7 to 14 characters moves the
    // text, the old buffer must last until the copy is done.
    a.Append(a.c_str(), a.GetLength()); // its own characters
    EXPECT_STREQ("abcdefgabcdefg", a.c_str());

    a.Assign("xy", 2); // unshared and large enough: reused
    const char *reused = a.c_str();
    a.Assign("z", 1);
    EXPECT_EQ(reused, a.c_str());
    EXPECT_STREQ("z", a.c_str());
}

TEST(RefString, Concatenations)
{
    CRefString a("ab");
    CRefString b("cd");
    struct Case {
        CRefString result;
        const char *expected;
    } cases[] = {
        {a + b, "abcd"}, {a + "x", "abx"}, {"y" + b, "ycd"}, {CRefString() + "", ""}, {"" + CRefString(), ""},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.expected, c.result.c_str());
        EXPECT_EQ(static_cast<int>(strlen(c.expected)), c.result.GetLength());
    }
    EXPECT_STREQ("ab", a.c_str());
    EXPECT_STREQ("cd", b.c_str());
}

TEST(RefString, BufferLengthsAndShrink)
{
    CRefString a("hello");
    char *w = a.GetBuffer(20);
    EXPECT_EQ(20, a.GetCapacity());
    // These 11 bytes carry no terminator, so ReleaseBuffer(11) has to end the string itself.
    memcpy(w, "hello world", 11);
    a.ReleaseBuffer(11);
    EXPECT_STREQ("hello world", a.c_str());
    // A request for 0 neither shrinks the buffer nor drops its text: the capacity is still 20
    // below.
    a.GetBuffer(0);
    a.ReleaseBuffer(5); // an explicit length cuts
    EXPECT_STREQ("hello", a.c_str());
    a.ReleaseBuffer(99); // past the capacity: held at the capacity
    EXPECT_EQ(20, a.GetLength());
    a.ReleaseBuffer(3);
    a.Shrink();
    EXPECT_EQ(3, a.GetCapacity());
    EXPECT_STREQ("hel", a.c_str());

    CRefString locked("abc");
    locked.GetBuffer(8);
    locked.LockBuffer();
    locked.Shrink(); // stays locked
    EXPECT_EQ(-1, locked.RefCount());
    EXPECT_EQ(3, locked.GetCapacity());
}
