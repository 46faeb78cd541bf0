// The URL class through its four methods, one table of cases.
#include "app/CWinInet_URL.h"

#include <gtest/gtest.h>

// Each row is cracked, checked field by field, then rebuilt with CreateURL, so one table pins down
// both parsing and building; the scheme is compared as the plain integer the row gives, -1 for the
// gopher row.
TEST(CWinInet_URL, CracksAndCreatesFromOneTable) {
    struct Case {
        const char* url;
        int scheme;
        const char* host;
        int port;
        const char* user;
        const char* password;
        const char* path;
        const char* extra;
        // The expected CreateURL result after the crack; it is empty in the gopher row, whose
        // scheme comes back as -1.
        const char* created; // CreateURL after the crack
    };
    // The second row fixes the normalisation: scheme and host come back lower-cased, user,
    // password and path keep their case, and query and fragment stay together in ExtraInfo. Ports
    // left out come back as 80 and 21, and the file row has an empty host and port 0.
    const Case cases[] = {
        {"http://example.com/drivers/List.exe", 3, "example.com", 80, "", "", "/drivers/List.exe", "",
         "http://example.com/drivers/List.exe"},
        {"HTTPS://u:p@Example.com:8443/a?x=1#top", 4, "example.com", 8443, "u", "p", "/a", "?x=1#top",
         "https://u:p@example.com:8443/a?x=1#top"},
        {"ftp://files.example.com/pub", 1, "files.example.com", 21, "", "", "/pub", "",
         "ftp://files.example.com/pub"},
        {"file:///tmp/x.zip", 5, "", 0, "", "", "/tmp/x.zip", "", "file:///tmp/x.zip"},
        {"gopher://old.example.com/1", -1, "old.example.com", 0, "", "", "/1", "", ""},
    };
    for (const Case& c : cases) {
        CWinInet_URL u;
        // ASSERT stops at the first row that fails to crack, since its field checks would mean
        // nothing.
        ASSERT_TRUE(u.CrackUrl(QString::fromLatin1(c.url))) << c.url;
        EXPECT_EQ(u.Scheme, c.scheme) << c.url;
        EXPECT_EQ(u.HostHame, QString::fromLatin1(c.host)) << c.url;
        EXPECT_EQ(u.Port, c.port) << c.url;
        EXPECT_EQ(u.UserName, QString::fromLatin1(c.user)) << c.url;
        EXPECT_EQ(u.Password, QString::fromLatin1(c.password)) << c.url;
        EXPECT_EQ(u.URLPath, QString::fromLatin1(c.path)) << c.url;
        EXPECT_EQ(u.ExtraInfo, QString::fromLatin1(c.extra)) << c.url;
        EXPECT_EQ(u.CreateURL(), QString::fromLatin1(c.created)) << c.url;
    }

    // A failed crack changes nothing; empty inputs give empty results.
    CWinInet_URL u;
    // The fields are preset so a failed crack can be shown to leave them alone; HostHame and Port
    // are checked again after each bad input.
    u.Scheme = 3;
    u.HostHame = "kept";
    u.Port = 81;
    // The inputs cover empty text, text with no scheme, a scheme with no host, and an empty host
    // before a path.
    for (const char* bad : {"", "not a url", "http://", "http:///path"}) {
        EXPECT_FALSE(u.CrackUrl(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(u.HostHame, "kept");
        EXPECT_EQ(u.Port, 81);
    }
    // CombineUrl gives empty text when either part is empty, and CanonicalizeUrl and a fresh
    // object's CreateURL do the same.
    EXPECT_EQ(u.CombineUrl("", "a"), "");
    EXPECT_EQ(u.CombineUrl("http://a.example/b/", ""), "");
    EXPECT_EQ(u.CanonicalizeUrl(""), "");
    EXPECT_EQ(CWinInet_URL().CreateURL(), "");
}

TEST(CWinInet_URL, CombinesAndCanonicalizesWithoutCuttingLongResults) {
    CWinInet_URL u;
    // "../" climbs from page.html's folder /dir/ to the root, giving /other/x.zip; in the next
    // line a relative part with its own scheme replaces the base.
    EXPECT_EQ(u.CombineUrl("http://a.example/dir/page.html", "../other/x.zip", 0x2000),
              "http://a.example/other/x.zip");
    EXPECT_EQ(u.CombineUrl("http://a.example/dir/", "https://b.example/y"), "https://b.example/y");
    // The "./" is dropped, "c/.." is resolved away, and the space is escaped as %20.
    EXPECT_EQ(u.CanonicalizeUrl("http://a.example/a b/./c/../d.zip"), "http://a.example/a%20b/d.zip");
    const QString longPath = QString(400, 'p');
    EXPECT_EQ(u.CanonicalizeUrl("http://a.example/" + longPath).size(), 17 + 400);
    ASSERT_TRUE(u.CrackUrl("http://a.example/" + longPath));
    EXPECT_EQ(u.URLPath.size(), 401);
    EXPECT_EQ(u.CreateURL().size(), 17 + 400);
}
