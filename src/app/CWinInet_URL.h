#pragma once
// A small URL class: splits a URL into its parts, composes one from its parts, puts a URL into
// canonical form and combines a base URL with a relative one. Scheme numbers are the ones the
// class has always used: ftp 1, http 3, https 4, file 5, anything else -1. Results are never cut
// short, and the Style arguments are accepted and ignored.

#include <QString>
#include <cstdint>

class CWinInet_URL {
public:
    // "Enumerated scheme type, if known."
    int32_t Scheme = 0;
    // "Host name."
    QString HostHame;
    // "Port number."
    int32_t Port = 0;
    // "User name."
    QString UserName;
    // "User password."
    QString Password;
    // "URL path."
    QString URLPath;
    // "Extra information (for example, ?foo or #foo). "
    QString ExtraInfo;

    // The relative URL resolved against the base; empty when either is empty or the result is
    // no URL.
    QString CombineUrl(const QString& strBaseUrl, const QString& strRelativeUrl, int32_t Style = 0) const;
    // "Canonicalizes a URL, which includes converting unsafe characters and spaces into escape
    // sequences." Empty for an empty text or one that is no URL.
    QString CanonicalizeUrl(const QString& strSourceURL, int32_t Style = 0) const;
    // Splits the URL into the seven properties (the port being the scheme's default when the URL
    // gives none) and returns true; a URL that cannot be split changes no property and gives
    // false.
    bool CrackUrl(const QString& strSourceURL);
    // "Creates a URL from its component parts." Empty when the parts make no URL.
    QString CreateURL() const;

    // The scheme numbers.
    static constexpr int32_t SchemeUnknown = -1;
    static constexpr int32_t SchemeFtp = 1;
    static constexpr int32_t SchemeHttp = 3;
    static constexpr int32_t SchemeHttps = 4;
    static constexpr int32_t SchemeFile = 5;
};
