/*
 * Implements the URL class over QUrl. Two helpers map scheme names to numbers and back, and every
 * public method applies Usable: a valid URL with a scheme, plus a host for ftp, http and https.
 * CrackUrl fills the public fields and CreateURL builds text from them. CanonicalizeUrl and
 * CombineUrl work on text only and leave the fields alone.
 */
#include "app/CWinInet_URL.h"

#include <QUrl>

namespace {

// Case-insensitive, so "HTTP" gives SchemeHttp (3); any scheme not listed, such as "mailto", gives
// SchemeUnknown.
int32_t SchemeNumber(const QString& scheme) {
    const QString s = scheme.toLower();
    if (s == QLatin1String("ftp")) return CWinInet_URL::SchemeFtp;
    if (s == QLatin1String("http")) return CWinInet_URL::SchemeHttp;
    if (s == QLatin1String("https")) return CWinInet_URL::SchemeHttps;
    if (s == QLatin1String("file")) return CWinInet_URL::SchemeFile;
    return CWinInet_URL::SchemeUnknown;
}

QString SchemeName(int32_t scheme) {
    switch (scheme) {
    case CWinInet_URL::SchemeFtp:
        return QStringLiteral("ftp");
    case CWinInet_URL::SchemeHttp:
        return QStringLiteral("http");
    case CWinInet_URL::SchemeHttps:
        return QStringLiteral("https");
    case CWinInet_URL::SchemeFile:
        return QStringLiteral("file");
    default:
        return {};
    }
}

// Fills Port when a URL gives none, and leaves the port out of a created URL when it equals this
// value; file and unknown schemes give 0.
int32_t DefaultPort(int32_t scheme) {
    switch (scheme) {
    case CWinInet_URL::SchemeFtp:
        return 21;
    case CWinInet_URL::SchemeHttp:
        return 80;
    case CWinInet_URL::SchemeHttps:
        return 443;
    default:
        return 0;
    }
}

// A URL of a scheme that needs a host has one.
bool Usable(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    const int32_t scheme = SchemeNumber(url.scheme());
    if ((scheme == CWinInet_URL::SchemeHttp || scheme == CWinInet_URL::SchemeHttps ||
         scheme == CWinInet_URL::SchemeFtp) &&
        url.host().isEmpty())
        return false;
    return true;
}

// The path with its "." and ".." segments taken out (RFC 3986, 5.2.4).
QString WithoutDotSegments(const QString& path) {
    QStringList out;
    const QStringList parts = path.split(QLatin1Char('/'));
    // Example: "/../x" splits into "", "..", "x"; out holds only the root's empty part, so ".."
    // removes nothing and the result is "/x".
    const qsizetype root =
        path.startsWith(QLatin1Char('/')) ? 1 : 0; // the empty part before a leading '/' stays
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const bool last = i == parts.size() - 1;
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            if (part == QLatin1String("..") && out.size() > root) out.removeLast();
            if (last) out << QString(); // "a/b/.." names the folder "a/"
            continue;
        }
        out << part;
    }
    return out.join(QLatin1Char('/'));
}

} // namespace

QString CWinInet_URL::CombineUrl(const QString& strBaseUrl, const QString& strRelativeUrl, int32_t) const {
    if (strBaseUrl.isEmpty() || strRelativeUrl.isEmpty()) return {};
    // The base is parsed strictly and the relative part tolerantly. The result must pass Usable
    // again, so a relative "http:x" that carries its own scheme but no host gives empty.
    const QUrl base(strBaseUrl, QUrl::StrictMode);
    const QUrl relative(strRelativeUrl, QUrl::TolerantMode);
    if (!Usable(base) || !relative.isValid()) return {};
    const QUrl combined = base.resolved(relative);
    return Usable(combined) ? combined.toString(QUrl::FullyEncoded) : QString();
}

QString CWinInet_URL::CanonicalizeUrl(const QString& strSourceURL, int32_t) const {
    if (strSourceURL.isEmpty()) return {};
    const QUrl url(strSourceURL, QUrl::TolerantMode);
    if (!Usable(url)) return {};
    QUrl canonical = url;
    // Only the path is rewritten, read fully encoded so existing escapes stay; the other parts go
    // through QUrl's own normalisation.
    canonical.setPath(WithoutDotSegments(url.path(QUrl::FullyEncoded)), QUrl::TolerantMode);
    return canonical.toString(QUrl::FullyEncoded);
}

bool CWinInet_URL::CrackUrl(const QString& strSourceURL) {
    if (strSourceURL.isEmpty()) return false;
    // Strict parsing, and Usable is checked before any field is written, so a failure leaves all
    // seven fields unchanged.
    const QUrl url(strSourceURL, QUrl::StrictMode);
    if (!Usable(url)) return false;
    Scheme = SchemeNumber(url.scheme());
    HostHame = url.host(QUrl::FullyDecoded);
    Port = url.port(DefaultPort(Scheme));
    UserName = url.userName(QUrl::FullyDecoded);
    Password = url.password(QUrl::FullyDecoded);
    URLPath = url.path(QUrl::FullyEncoded);
    // ExtraInfo keeps its '?' and '#' markers, e.g. "?a=1#top", so CreateURL can append it as
    // text.
    ExtraInfo.clear();
    if (url.hasQuery()) ExtraInfo += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    if (url.hasFragment()) ExtraInfo += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    return true;
}

QString CWinInet_URL::CreateURL() const {
    const QString scheme = SchemeName(Scheme);
    if (scheme.isEmpty()) return {};
    QUrl url;
    url.setScheme(scheme);
    if (!HostHame.isEmpty()) url.setHost(HostHame);
    if (Port > 0 && Port <= 65535 && Port != DefaultPort(Scheme)) url.setPort(Port);
    if (!UserName.isEmpty()) url.setUserName(UserName);
    if (!Password.isEmpty()) url.setPassword(Password);
    QString path = URLPath;
    // QUrl treats a path that does not start with '/' as invalid when an authority is set.
    if (!HostHame.isEmpty() && !path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    url.setPath(path, QUrl::TolerantMode);
    if (!Usable(url)) return {};
    QString text = url.toString(QUrl::FullyEncoded);
    if (!ExtraInfo.isEmpty()) {
        // ExtraInfo is appended as text and reparsed; a value that has no leading '?' or '#' just
        // extends the path.
        const QUrl withExtra(text + ExtraInfo, QUrl::TolerantMode);
        if (!withExtra.isValid()) return {};
        text = withExtra.toString(QUrl::FullyEncoded);
    }
    return text;
}
