// The search of an HTML document's head for its character set declarations.
#include "core/HtmlCharsetScan.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case
{
    const char *name;
    QByteArray document;
    std::optional<QByteArray> metaCharset;
    std::optional<QByteArray> contentType;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

std::string CaseName(const testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

class ScanHtmlCharsetDeclarationsTable : public testing::TestWithParam<Case>
{
};

TEST_P(ScanHtmlCharsetDeclarationsTable, FindsWhatCounts)
{
    const Case &c = GetParam();
    const HtmlCharsetDeclarations found = ScanHtmlCharsetDeclarations(c.document);
    EXPECT_EQ(found.MetaCharset, c.metaCharset);
    EXPECT_EQ(found.ContentType, c.contentType);
}

const std::nullopt_t none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    WhereDeclarationsCount, ScanHtmlCharsetDeclarationsTable,
    testing::Values(
        Case { "InHead", "<html><head><meta charset=\"EUC-JP\"></head></html>", "EUC-JP", none },
        Case { "AnyLetterCase", "<HTML><Head><META CharSet='euc-jp'>", "euc-jp", none },
        Case { "AttributesOnHtmlAndHead",
               "<html lang=\"ja\" class=a><head prefix=\"og: x\">\n<meta charset=x-sjis>", "x-sjis",
               none },
        Case { "BeforeHtml", "<meta charset=EUC-JP><html><head></head></html>", none, none },
        Case { "BetweenHtmlAndHead", "<html><meta charset=EUC-JP><head></head>", none, none },
        Case { "NoHtmlTag", "<head><meta charset=EUC-JP></head>", none, none },
        Case { "HeadBeforeHtml", "<head></head><html><meta charset=EUC-JP>", none, none },
        Case { "TitleBeforeHead", "<html><title>t</title><head><meta charset=EUC-JP>", none, none },
        Case { "BodyBeforeHead", "<html><body><head><meta charset=EUC-JP>", none, none },
        Case { "AfterEndOfHead", "<html><head></head><meta charset=EUC-JP>", none, none },
        Case { "AfterBody", "<html><head><body><meta charset=EUC-JP>", none, none },
        Case { "HeaderIsNotHead", "<html><header><meta charset=EUC-JP>", none, none },
        Case { "HtmlPrefixIsNotHtml", "<htmlx><head><meta charset=EUC-JP>", none, none },
        Case { "EndTagsAreNotStartTags", "</html><html></head><head><meta charset=EUC-JP>",
               "EUC-JP", none },
        Case { "DoctypeAndCommentsFirst",
               "<!DOCTYPE html><!-- <html><head> --><?xml-stylesheet x?><html><head>"
               "<meta charset=UTF-8>",
               "UTF-8", none }),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    ContentsPassedOver, ScanHtmlCharsetDeclarationsTable,
    testing::Values(
        Case { "AfterTitle", "<html><head><title>a < b</title><meta charset=EUC-JP>", "EUC-JP",
               none },
        Case { "InsideTitle", "<html><head><title><meta charset=EUC-JP></title></head>", none,
               none },
        Case { "InsideScriptString",
               "<html><head><script>document.write('<meta charset=EUC-JP>');</script>"
               "<meta charset=UTF-8>",
               "UTF-8", none },
        Case { "ScriptEndTagInAnyCase",
               "<html><head><script type=x><meta charset=EUC-JP></SCRIPT >"
               "<meta charset=UTF-8>",
               "UTF-8", none },
        Case { "InsideStyle", "<html><head><style>a::after{content:'<meta charset=x>'}</style>",
               none, none },
        Case { "InsideComment", "<html><head><!-- <meta charset=EUC-JP> --></head>", none, none },
        Case { "UnclosedComment", "<html><head><!-- <meta charset=EUC-JP>", none, none },
        Case { "UnclosedScript", "<html><head><script><meta charset=EUC-JP>", none, none },
        Case { "GreaterThanInQuotedValue",
               "<html><head><link title=\"a>b<meta charset=EUC-JP>\"><meta charset=UTF-8>", "UTF-8",
               none },
        Case { "UnclosedQuote", "<html><head><link title=\"<meta charset=EUC-JP>", none, none }),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    MetaTags, ScanHtmlCharsetDeclarationsTable,
    testing::Values(
        Case { "CharsetMustBeFirstAttribute",
               "<html><head><meta name=x charset=EUC-JP><meta charset = \" UTF-8 \" >", "UTF-8",
               none },
        Case { "FirstCharsetWins", "<html><head><meta charset=EUC-JP><meta charset=UTF-8>",
               "EUC-JP", none },
        Case { "EmptyCharset", "<html><head><meta charset=\"\">", QByteArray(""), none },
        Case { "SelfClosing", "<html><head><meta charset=UTF-8/>", "UTF-8/", none },
        Case { "SelfClosingQuoted", "<html><head><meta charset=\"UTF-8\"/>", "UTF-8", none },
        Case { "HttpEquiv",
               "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
               "charset=Shift_JIS\">",
               none, "text/html; charset=Shift_JIS" },
        Case { "HttpEquivContentLater",
               "<html><head><META HTTP-EQUIV=content-type NAME=x CONTENT='text/html'>", none,
               "text/html" },
        Case { "HttpEquivMustBeFirstAttribute",
               "<html><head><meta content=\"text/html; charset=Shift_JIS\" "
               "http-equiv=\"Content-Type\">",
               none, none },
        Case { "HttpEquivOfAnotherHeader",
               "<html><head><meta http-equiv=refresh content=\"0; url=/\">", none, none },
        Case { "HttpEquivWithoutContent",
               "<html><head><meta http-equiv=Content-Type><meta name=x content=y>", none, none },
        Case { "LaterHttpEquivReplacesEarlier",
               "<html><head><meta http-equiv=Content-Type content=\"text/html;charset=a\">"
               "<meta http-equiv=Content-Type content=\"text/html;charset=b\">",
               none, "text/html;charset=b" },
        Case { "LastOfThreeHttpEquivCounts",
               "<html><head><meta http-equiv=Content-Type content=\"text/html;charset=a\">"
               "<meta http-equiv=refresh content=1>"
               "<meta http-equiv=content-type content=\"text/html\">"
               "<title>t</title>"
               "<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; charset=c\">",
               none, "text/html; charset=c" },
        Case { "LaterHttpEquivWithoutContentKeepsEarlier",
               "<html><head><meta http-equiv=Content-Type content=\"text/html;charset=a\">"
               "<meta http-equiv=Content-Type>",
               none, "text/html;charset=a" },
        Case { "HttpEquivAfterTheHeadDoesNotReplace",
               "<html><head><meta http-equiv=Content-Type content=\"text/html;charset=a\">"
               "</head><meta http-equiv=Content-Type content=\"text/html;charset=b\">",
               none, "text/html;charset=a" },
        Case { "HttpEquivCharsetHttpEquiv",
               "<html><head><meta http-equiv=Content-Type content=\"text/html;charset=a\">"
               "<meta charset=b>"
               "<meta http-equiv=Content-Type content=\"text/html;charset=c\">",
               "b", "text/html;charset=a" },
        Case { "HttpEquivThenCharset",
               "<html><head><meta http-equiv=Content-Type content=\"text/html;charset=a\">"
               "<meta charset=b>",
               "b", "text/html;charset=a" },
        Case { "CharsetStopsTheSearch",
               "<html><head><meta charset=b>"
               "<meta http-equiv=Content-Type content=\"text/html;charset=a\">",
               "b", none },
        Case { "MetaWithoutAttributes", "<html><head><meta><meta charset=UTF-8>", "UTF-8", none }),
    CaseName);

// Declarations late in a long head are found up to the scan limit, and not beyond it.
TEST(ScanHtmlCharsetDeclarations, StopsAtTheLimit)
{
    const QByteArray head = "<html><head><script>";
    const QByteArray tail = "</script><meta charset=EUC-JP>";
    const qsizetype room = HtmlCharsetScanLimit - head.size() - tail.size();
    const QByteArray within = head + QByteArray(room, 'x') + tail;
    EXPECT_EQ(ScanHtmlCharsetDeclarations(within).MetaCharset, "EUC-JP");
    const QByteArray beyond = head + QByteArray(room + 1, 'x') + tail;
    EXPECT_EQ(ScanHtmlCharsetDeclarations(beyond).MetaCharset, std::nullopt);
}

} // namespace
