// Which texts count as addresses, and how search words become the query text.
#include "core/AddressRules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Code units in hex, so unpaired surrogates show in a failure message.
std::string Units(const QString &text)
{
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
        AddressCase { u""_qs, false }, AddressCase { u"https://example.com"_qs, true },
        AddressCase { u"http://example.com/a?b=c"_qs, true },
        AddressCase { u"www.example.com"_qs, false },
        AddressCase { u"HTTPS://example.com"_qs, false },
        AddressCase { u"Http://example.com"_qs, false },
        AddressCase { u"ftp://example.com"_qs, false },
        AddressCase { u"file:///etc/passwd"_qs, false }, AddressCase { u"http://"_qs, false },
        AddressCase { u"https://"_qs, false }, AddressCase { u"http:// example.com"_qs, false },
        AddressCase { u"https://\u6771\u4EAC"_qs, false },
        AddressCase { u"https://\u00E9"_qs, false },
        AddressCase { u"https:/example.com"_qs, false }, AddressCase { u"https://:8080"_qs, false },
        AddressCase { u"https://\t"_qs, false },
        AddressCase { u"\u5929\u6C17 https://example.com"_qs, true },
        AddressCase { u"see https://x and more"_qs, true }, AddressCase { u"http://x"_qs, true },
        AddressCase { u"http://Z"_qs, true }, AddressCase { u"http://0"_qs, true },
        AddressCase { u"https://:/ http://a"_qs, true },
        AddressCase { u"\r\nhttp://a\r\n"_qs, true }));

// One case for each of the 22 punctuation characters of the set, and their neighbours outside it.
TEST(ContainsAddress, EachSetCharacterAfterSlashesSuffices)
{
    const QString inSet = u"_!?/+-~=;.,*&@#$%()'[]"_qs;
    ASSERT_EQ(inSet.size(), 22);
    for (const QChar c : inSet)
        EXPECT_TRUE(ContainsAddress(u"http://"_qs + c)) << QString(c).toStdString();
}

TEST(ContainsAddress, OtherAsciiPunctuationAfterSlashesIsNotEnough)
{
    const QString outside = u":\"<>\\^`{|} "_qs;
    for (const QChar c : outside)
        EXPECT_FALSE(ContainsAddress(u"http://"_qs + c)) << QString(c).toStdString();
}

TEST(ContainsAddress, OnlyTheCharacterAfterSlashesDecides)
{
    EXPECT_TRUE(ContainsAddress(u"https://a\u6771\u4EAC"_qs));
    EXPECT_FALSE(ContainsAddress(u"https://\u6771a"_qs));
}

TEST(ContainsAddress, LoneSurrogateAnywhereIsNoAddress)
{
    // The matcher refuses text that is not valid UTF-16, which counts as no match.
    EXPECT_FALSE(ContainsAddress(u"https://example.com "_qs + QChar(0xD800)));
}

TEST(Settings, HomeAndSearchAddresses)
{
    EXPECT_EQ(HomeAddress, u"https://www.google.com"_qs);
    EXPECT_EQ(SearchPrefix, u"https://www.google.com/search?hl=ja&output=search&q="_qs);
    EXPECT_TRUE(SearchPrefix.startsWith(HomeAddress + u"/search?"_qs));
    EXPECT_EQ(UrlPattern, uR"(https?://[\w!\?/\+\-_~=;\.,\*&@#\$%\(\)'\[\]]+)"_qs);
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

INSTANTIATE_TEST_SUITE_P(
    Examples, EncodeSearchWordsTable,
    testing::Values(
        EncodeCase { u"hello world"_qs, u"hello+world"_qs },
        EncodeCase { u"Tom & Jerry #1"_qs, u"Tom+%26+Jerry+%231"_qs },
        EncodeCase { u"1+1=2"_qs, u"1%2B1%3D2"_qs },
        EncodeCase { u"\u6771\u4EAC \u5929\u6C17"_qs, u"%E6%9D%B1%E4%BA%AC+%E5%A4%A9%E6%B0%97"_qs },
        EncodeCase { u"50% off!"_qs, u"50%25+off!"_qs },
        EncodeCase { u"a~b/c"_qs, u"a%7Eb%2Fc"_qs }, EncodeCase { u""_qs, u""_qs },
        EncodeCase { u"   "_qs, u"+++"_qs },
        EncodeCase { u"AZaz09!$'()*-.@_"_qs, u"AZaz09!$'()*-.@_"_qs },
        EncodeCase { u"\"#%&+,/:;<=>?[\\]^`{|}~"_qs,
                     u"%22%23%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D%7E"_qs },
        EncodeCase { u"\t\r\n\u0000\u007F"_qs, u"%09%0D%0A%00%7F"_qs },
        EncodeCase { u"\u00E9"_qs, u"%C3%A9"_qs },
        EncodeCase { u"\U0001F600"_qs, u"%F0%9F%98%80"_qs },
        EncodeCase { u"a"_qs + QChar(0xD800) + u"b"_qs, u"a%EF%BF%BDb"_qs },
        EncodeCase { QString(QChar(0xDC00)), u"%EF%BF%BD"_qs },
        EncodeCase { QString(QChar(0xDBFF)) + QChar(0xD800), u"%EF%BF%BD%EF%BF%BD"_qs },
        EncodeCase { u"https://example.com/"_qs, u"https%3A%2F%2Fexample.com%2F"_qs }));

} // namespace
