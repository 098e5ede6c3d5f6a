// The client's cookie store: RFC rules from Qt's jar, plus the bounds on what servers can make
// it hold.
#include "platform/net/CookieStore.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The names count up from zero, so a higher number means a cookie stored later; the eviction tests
// read age from the name.
QList<QByteArray> SetCookies(int count, const QByteArray &prefix)
{
    QList<QByteArray> values;
    for (int i = 0; i < count; ++i)
        values.append(prefix + QByteArray::number(i) + "=v");
    return values;
}

TEST(CookieStore, SendsMatchingCookiesAsNameValuePairs)
{
    CookieStore store;
    // The cookie a has no Path and takes its default from the page, which is the root, so it
    // matches /cart/view as well.
    store.Store({ "a=1", "b=2; Path=/cart", "c=3; Path=/other", "d=4; Secure" },
                QUrl(u"https://shop.example/"_s));
    // Longer paths first; secure cookies only over https.
    EXPECT_EQ(store.HeaderValue(QUrl(u"http://shop.example/cart/view"_s)), "b=2; a=1");
    const QByteArray overHttps = store.HeaderValue(QUrl(u"https://shop.example/cart/view"_s));
    // b has the longest path and must lead. a and d share the root path, so their order is left
    // open.
    EXPECT_TRUE(overHttps.startsWith("b=2; ")) << overHttps.constData();
    EXPECT_TRUE(overHttps.contains("a=1") && overHttps.contains("d=4")) << overHttps.constData();
    EXPECT_EQ(store.HeaderValue(QUrl(u"http://other.example/"_s)), QByteArray());
}

TEST(CookieStore, DomainOnAnAddressMustBeThatAddress)
{
    const QUrl page(u"http://127.0.0.1:8080/"_s);
    for (const QByteArray &domain :
         { QByteArray("0.0.1"), QByteArray(".0.0.1"), QByteArray("127.0.0.2"), QByteArray("1") }) {
        CookieStore store;
        store.Store({ "a=1; Domain=" + domain }, page);
        EXPECT_EQ(store.Count(), 0) << domain.constData();
    }
    CookieStore store;
    store.Store({ "a=1; Domain=127.0.0.1" }, page);
    EXPECT_EQ(store.HeaderValue(page), "a=1");
    EXPECT_EQ(store.HeaderValue(QUrl(u"http://10.0.0.1/"_s)), QByteArray());
}

TEST(CookieStore, OversizedCookieIsIgnored)
{
    CookieStore store;
    const QUrl page(u"http://h.example/"_s);
    // The limit is on name plus value without the equals sign: fits has 4 + (MaxCookieBytes - 4),
    // exactly the limit, while big is 3 bytes over.
    store.Store({ "big=" + QByteArray(CookieStore::MaxCookieBytes, 'x'),
                  "fits=" + QByteArray(CookieStore::MaxCookieBytes - 4, 'y') },
                page);
    EXPECT_EQ(store.Count(), 1);
    EXPECT_TRUE(store.HeaderValue(page).startsWith("fits="));
}

TEST(CookieStore, OneDomainKeepsItsNewestCookiesOnly)
{
    CookieStore store;
    const QUrl page(u"http://h.example/"_s);
    store.Store(SetCookies(1000, "c"), page);
    store.Store({ "late=1" }, page);
    EXPECT_EQ(store.Count(), CookieStore::MaxPerDomain);
    const QByteArray header = store.HeaderValue(page);
    EXPECT_TRUE(header.contains("late=1"));
    EXPECT_TRUE(header.contains("c999=v"));
    // 180 cookies are newer than c820, namely c821 to c999 and late, so it is gone as long as
    // MaxPerDomain is at most 180.
    EXPECT_FALSE(header.contains("c820=v"));
}

TEST(CookieStore, AllDomainsTogetherAreBounded)
{
    CookieStore store;
    // For h0 to end up empty, the 19 later hosts alone must fill the store, so 19 times
    // MaxPerDomain has to reach MaxTotal.
    for (int host = 0; host < 20; ++host)
        store.Store(SetCookies(CookieStore::MaxPerDomain, "c"),
                    QUrl(u"http://h%1.example/"_s.arg(host)));
    EXPECT_EQ(store.Count(), CookieStore::MaxTotal);
    EXPECT_EQ(store.HeaderValue(QUrl(u"http://h0.example/"_s)), QByteArray()); // oldest go
    EXPECT_FALSE(store.HeaderValue(QUrl(u"http://h19.example/"_s)).isEmpty());
}

} // namespace
