// Which texts count as addresses, and how search words become the query text.
#include "core/AddressRules.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Code units in hex, so unpaired surrogates show in a failure message.
std::string Units(const QString &text)
{
    // Works unit by unit, so a character outside the basic plane gives two groups: U+1F600 prints
    // as "D83D DE00 ".
    std::string units;
    for (const QChar c : text)
        units += QString::asprintf("%04X ", c.unicode()).toStdString();
    return units;
}

struct AddressCase
{
    QString text;
    bool address;
};

void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << Units(c.text);
}

class ContainsAddressTable : public testing::TestWithParam<AddressCase>
{
};

TEST_P(ContainsAddressTable, DecidesAddressOrSearchWords)
{
    EXPECT_EQ(ContainsAddress(GetParam().text), GetParam().address) << Units(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ContainsAddressTable,
    testing::Values(
        AddressCase { u""_s, false }, AddressCase { u"https://example.com"_s, true },
        AddressCase { u"http://example.com/a?b=c"_s, true },
        AddressCase { u"www.example.com"_s, false },
        AddressCase { u"HTTPS://example.com"_s, false },
        AddressCase { u"Http://example.com"_s, false },
        AddressCase { u"ftp://example.com"_s, false },
        AddressCase { u"file:///etc/passwd"_s, false }, AddressCase { u"http://"_s, false },
        AddressCase { u"https://"_s, false }, AddressCase { u"http:// example.com"_s, false },
        AddressCase { u"https://\u6771\u4EAC"_s, false },
        AddressCase { u"https://\u00E9"_s, false }, AddressCase { u"https:/example.com"_s, false },
        AddressCase { u"https://:8080"_s, false }, AddressCase { u"https://\t"_s, false },
        AddressCase { u"\u5929\u6C17 https://example.com"_s, true },
        AddressCase { u"see https://x and more"_s, true }, AddressCase { u"http://x"_s, true },
        AddressCase { u"http://Z"_s, true }, AddressCase { u"http://0"_s, true },
        AddressCase { u"https://:/ http://a"_s, true },
        AddressCase { u"\r\nhttp://a\r\n"_s, true }));

// One case for each of the 22 punctuation characters of the set, and their neighbours outside it.
TEST(ContainsAddress, EachSetCharacterAfterSlashesSuffices)
{
    const QString inSet = u"_!?/+-~=;.,*&@#$%()'[]"_s;
    // Guards the list itself: a character lost in an edit would otherwise just go untested.
    // Letters and a digit are covered by the table above.
    ASSERT_EQ(inSet.size(), 22);
    for (const QChar c : inSet)
        EXPECT_TRUE(ContainsAddress(u"http://"_s + c)) << QString(c).toStdString();
}

TEST(ContainsAddress, OtherAsciiPunctuationAfterSlashesIsNotEnough)
{
    // These ten marks and the 22 of the set make up all 32 ASCII punctuation characters; the space
    // is added as the usual end of an address.
    const QString outside = u":\"<>\\^`{|} "_s;
    for (const QChar c : outside)
        EXPECT_FALSE(ContainsAddress(u"http://"_s + c)) << QString(c).toStdString();
}

TEST(ContainsAddress, OnlyTheCharacterAfterSlashesDecides)
{
    // One fitting character is enough, whatever follows it; the same "a" one place later no longer
    // touches the slashes and does not count.
    EXPECT_TRUE(ContainsAddress(u"https://a\u6771\u4EAC"_s));
    EXPECT_FALSE(ContainsAddress(u"https://\u6771a"_s));
}

// The address in this text would match by itself, so the unpaired surrogate after it is what turns
// the answer to false.
TEST(ContainsAddress, LoneSurrogateAnywhereIsNoAddress)
{
    // The matcher refuses text that is not valid UTF-16, which counts as no match.
    EXPECT_FALSE(ContainsAddress(u"https://example.com "_s + QChar(0xD800)));
}

TEST(Settings, HomeAndSearchAddresses)
{
    EXPECT_EQ(HomeAddress, u"https://www.google.com"_s);
    EXPECT_EQ(SearchPrefix, u"https://www.google.com/search?hl=ja&output=search&q="_s);
    EXPECT_TRUE(SearchPrefix.startsWith(HomeAddress + u"/search?"_s));
    // The pattern is compared as text, so even a change that matches the same addresses fails
    // here; the tests above check what it matches.
    EXPECT_EQ(UrlPattern, uR"(https?://[\w!\?/\+\-_~=;\.,\*&@#\$%\(\)'\[\]]+)"_s);
}

struct EncodeCase
{
    QString words;
    QString query;
};

void PrintTo(const EncodeCase &c, std::ostream *os)
{
    *os << Units(c.words);
}

class EncodeSearchWordsTable : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(EncodeSearchWordsTable, GivesQueryText)
{
    EXPECT_EQ(EncodeSearchWords(GetParam().words).toStdString(), GetParam().query.toStdString());
}

// Words are encoded as UTF-8 bytes. ASCII letters, digits and !$'()*-.@_ stay, a space becomes
// "+", and every other byte becomes "%" with two upper-case hex digits. A typed "+" must therefore
// become %2B, or it would read as a space: "1+1=2" gives "1%2B1%3D2". Each unpaired surrogate
// turns into U+FFFD, whose bytes are EF BF BD, so two high ones in a row give that group twice.
INSTANTIATE_TEST_SUITE_P(
    Examples, EncodeSearchWordsTable,
    testing::Values(
        EncodeCase { u"hello world"_s, u"hello+world"_s },
        EncodeCase { u"Tom & Jerry #1"_s, u"Tom+%26+Jerry+%231"_s },
        EncodeCase { u"1+1=2"_s, u"1%2B1%3D2"_s },
        EncodeCase { u"\u6771\u4EAC \u5929\u6C17"_s, u"%E6%9D%B1%E4%BA%AC+%E5%A4%A9%E6%B0%97"_s },
        EncodeCase { u"50% off!"_s, u"50%25+off!"_s }, EncodeCase { u"a~b/c"_s, u"a%7Eb%2Fc"_s },
        EncodeCase { u""_s, u""_s }, EncodeCase { u"   "_s, u"+++"_s },
        EncodeCase { u"AZaz09!$'()*-.@_"_s, u"AZaz09!$'()*-.@_"_s },
        EncodeCase { u"\"#%&+,/:;<=>?[\\]^`{|}~"_s,
                     u"%22%23%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D%7E"_s },
        EncodeCase { u"\t\r\n\u0000\u007F"_s, u"%09%0D%0A%00%7F"_s },
        EncodeCase { u"\u00E9"_s, u"%C3%A9"_s }, EncodeCase { u"\U0001F600"_s, u"%F0%9F%98%80"_s },
        EncodeCase { u"a"_s + QChar(0xD800) + u"b"_s, u"a%EF%BF%BDb"_s },
        EncodeCase { QString(QChar(0xDC00)), u"%EF%BF%BD"_s },
        EncodeCase { QString(QChar(0xDBFF)) + QChar(0xD800), u"%EF%BF%BD%EF%BF%BD"_s },
        EncodeCase { u"https://example.com/"_s, u"https%3A%2F%2Fexample.com%2F"_s }));

} // namespace
