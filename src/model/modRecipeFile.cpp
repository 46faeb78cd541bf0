#include "model/modRecipeFile.h"

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "model/modMain.h"
#include "platform/AppFolder.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace RecipeFile {

namespace {

const QString Source = QStringLiteral("RecipeFile");
constexpr char16_t ZeroWidthSpace = u'\u200B';

[[noreturn]] void Fail(const QString& description) {
    ThrowRuntimeError(Err::XmlError, Source, description);
}

bool IsNameStartChar(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Walks the text's code points; false when it holds a lone surrogate or a code point fails.
template <class F> bool AllCodePoints(QStringView text, F&& ok) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        char32_t c = ch.unicode();
        if (ch.isSurrogate()) {
            if (!ch.isHighSurrogate() || i + 1 == n || !text[i + 1].isLowSurrogate()) return false;
            c = QChar::surrogateToUcs4(ch, text[i + 1]);
            ++i;
        }
        if (!ok(c)) return false;
    }
    return true;
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// True when every character may stand in an XML document (no control characters but tab,
// line feed and carriage return, no lone surrogates, no U+FFFE or U+FFFF).
bool IsXmlText(QStringView text) {
    // Most texts are plain: printable ASCII needs no closer look.
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F) {
            plain = false;
            break;
        }
    return plain || AllCodePoints(text, IsXmlChar);
}

QString FlagText(int16_t flag) {
    return flag != 0 ? QStringLiteral("-1") : QStringLiteral("0");
}

// The 19 child texts of a recipe parameter, in ChildNames order.
std::array<QString, 19> ChildTexts(const clsRecipe& p) {
    return {QString::number(p.ParameterAddress),
            p.ParameterName,
            FlagText(p.Word),
            FlagText(p.ReadOnly),
            ValueText(p.Value),
            p.ScreenText,
            FlagText(p.DecimalPoint),
            p.ParameterUnits,
            FlagText(p.Volatile),
            p.ASCIIIdent,
            p.ExpertCategory,
            p.MasterCategory,
            FlagText(p.CommsCategory),
            QString::number(p.MaxValue),
            QString::number(p.MinValue),
            p.HelpIndex,
            p.ScreenHint,
            p.DisplayType,
            FlagText(p.Relavence)};
}

// Appends a text as the content of an element: "<" and "&" as references, ">" after "]]", and a
// carriage return as a character reference so that reading keeps it.
void AppendEscaped(QString& out, QStringView text) {
    if (std::none_of(text.begin(), text.end(), [](QChar c) {
            return c == QLatin1Char('<') || c == QLatin1Char('&') || c == QLatin1Char('>') ||
                   c == QLatin1Char('\r');
        })) {
        out.append(text);
        return;
    }
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QLatin1StringView reference;
        switch (text[i].unicode()) {
        case u'<':
            reference = QLatin1StringView("&lt;");
            break;
        case u'&':
            reference = QLatin1StringView("&amp;");
            break;
        case u'>':
            if (i >= 2 && text[i - 1] == QLatin1Char(']') && text[i - 2] == QLatin1Char(']'))
                reference = QLatin1StringView("&gt;");
            break;
        case u'\r':
            reference = QLatin1StringView("&#xd;");
            break;
        default:
            break;
        }
        if (reference.isEmpty()) continue;
        out.append(text.mid(from, i - from));
        out.append(reference);
        from = i + 1;
    }
    out.append(text.mid(from));
}

// The part of a qualified name after its namespace prefix.
QStringView LocalName(QStringView name) {
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// True when the text is empty or only white space, as a text the reader drops.
bool IsAllSpace(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// True when a text node is loaded. White space alone is not, but for one inside a child element
// that holds a carriage return: a parser turns every carriage return written as it stands into a
// line feed, so such a text was written with character references, by the writer below, to be kept.
bool IsLoadedText(QStringView text, bool inChild) {
    return !IsAllSpace(text) || (inChild && text.contains(QLatin1Char('\r')));
}

// Appends a text of white space only so that reading gives it back as it is: its carriage
// returns as character references and what stands between them as CDATA sections (which a
// reader keeps whatever they hold).
void AppendBlank(QString& out, QStringView text) {
    qsizetype from = 0;
    for (;;) {
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), from);
        const QStringView run = text.mid(from, (cr < 0 ? text.size() : cr) - from);
        if (!run.isEmpty()) {
            out.append(QLatin1StringView("<![CDATA["));
            out.append(run);
            out.append(QLatin1StringView("]]>"));
        }
        if (cr < 0) return;
        out.append(QLatin1StringView("&#xd;"));
        from = cr + 1;
    }
}

} // namespace

QString RecipeFolder(const QString& language, const QString& databaseName, const QString& device) {
    return AppFolder::Join(QStringLiteral("\\Device_Database\\") + language + QStringLiteral("\\__") +
                           databaseName + QStringLiteral("_Database\\__") + device +
                           QStringLiteral("_Parvane\\__") + device + QStringLiteral("_Recipes\\"));
}

bool IsElementName(const QString& name) {
    bool first = true;
    return !name.isEmpty() && AllCodePoints(name, [&first](char32_t c) {
        const bool ok = first ? IsNameStartChar(c) : IsNameChar(c);
        first = false;
        return ok;
    });
}

QString ValueText(double value) {
    if (std::isfinite(value) && value == std::trunc(value)) {
        if (value == 0) return QStringLiteral("0"); // no "-0"
        return QString::number(value, 'f', 0);
    }
    QString text = QString::number(value, 'g', 15);
    if (!std::isfinite(value) || !text.contains(QLatin1Char('e'))) return text;
    // Very small or very large: written out in full, still in 15 significant digits.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    text = QString::number(value, 'f', std::clamp(14 - exponent, 0, 400));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

QString EncodeComment(const QString& comment) {
    QString out;
    out.reserve(comment.size() + 8);
    for (qsizetype i = 0; i < comment.size(); ++i) {
        out += comment[i];
        if (comment[i] != QLatin1Char('-')) continue;
        if (i + 1 == comment.size() || comment[i + 1] == QLatin1Char('-') || comment[i + 1] == ZeroWidthSpace)
            out += QChar(ZeroWidthSpace);
    }
    return out;
}

QString DecodeComment(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == QLatin1Char('-') && i + 1 < text.size() && text[i + 1] == ZeroWidthSpace) ++i;
    }
    return out;
}

QByteArray FileBytes(const collRecipe& recipe, const QString& comment, const QString& rootName) {
    if (!IsXmlText(comment)) Fail(QStringLiteral("The comment holds a character that XML cannot hold."));
    const QString root = TrimSpaces(rootName);
    if (!IsElementName(root))
        Fail(QStringLiteral("The root element name \"%1\" is not an XML element name.").arg(root));

    QString out;
    out.reserve(qsizetype(64 + recipe.Count() * 800));
    const auto tag = [&out](QLatin1StringView open, const QString& name) {
        out.append(open);
        out.append(name);
        out.append(QLatin1Char('>'));
    };
    out.append(QLatin1StringView("<!--"));
    out.append(EncodeComment(comment));
    out.append(QLatin1StringView("-->\n"));
    if (recipe.Count() == 0) {
        out.append(QLatin1Char('<'));
        out.append(root);
        out.append(QLatin1StringView("/>"));
        return out.toUtf8();
    }
    tag(QLatin1StringView("<"), root);
    for (const clsRecipe& p : recipe) {
        if (!IsElementName(p.BaseParameterID))
            Fail(QStringLiteral("The parameter identifier \"%1\" is not an XML element name.")
                     .arg(p.BaseParameterID));
        tag(QLatin1StringView("<"), p.BaseParameterID);
        const std::array<QString, 19> texts = ChildTexts(p);
        for (size_t i = 0; i < texts.size(); ++i) {
            if (!IsXmlText(texts[i]))
                Fail(QStringLiteral("The %1 of parameter \"%2\" holds a character that XML cannot hold.")
                         .arg(ChildNames[i], p.BaseParameterID));
            tag(QLatin1StringView("<"), ChildNames[i]);
            if (!texts[i].isEmpty() && IsAllSpace(texts[i]))
                AppendBlank(out, texts[i]);
            else
                AppendEscaped(out, texts[i]);
            tag(QLatin1StringView("</"), ChildNames[i]);
        }
        tag(QLatin1StringView("</"), p.BaseParameterID);
    }
    tag(QLatin1StringView("</"), root);
    return out.toUtf8();
}

QDomDocument BuildDocument(const collRecipe& recipe, const QString& comment, const QString& rootName) {
    QDomDocument document;
    document.setContent(FileBytes(recipe, comment, rootName));
    // An empty text stays a text node, so that the tree's bytes are the file's ("<A></A>").
    for (QDomElement item = document.documentElement().firstChildElement(); !item.isNull();
         item = item.nextSiblingElement())
        for (QDomElement child = item.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            if (!child.hasChildNodes()) child.appendChild(document.createTextNode(QString()));
    return document;
}

QByteArray DocumentBytes(const QDomDocument& document) {
    return document.toByteArray(-1);
}

void SaveWhole(const QByteArray& bytes, const QString& path) {
    QString why;
    if (WholeFile::Write(path, bytes, &why)) return;
    ThrowRuntimeError(Err::PathNotFound, Source,
                      QStringLiteral("%1 could not be written: %2").arg(path, why));
}

void Write(const QString& path, const collRecipe& recipe, const QString& comment, const QString& rootName) {
    SaveWhole(FileBytes(recipe, comment, rootName), path);
}

QByteArray ReadFileBytes(const QString& path) {
    // Opened without blocking (a named pipe would wait for a writer) and checked on the open
    // descriptor, so that what is read is what was checked.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        ThrowRuntimeError(
            e == ENOENT || e == ENOTDIR ? Err::FileNotFound : Err::PermissionDenied, Source,
            QStringLiteral("%1 could not be opened: %2").arg(path, WholeFile::SystemErrorText(e)));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        ThrowRuntimeError(
            Err::DeviceIOError, Source,
            QStringLiteral("%1 could not be read: %2").arg(path, WholeFile::SystemErrorText(errno)));
    if (!S_ISREG(st.st_mode))
        ThrowRuntimeError(Err::DeviceIOError, Source,
                          QStringLiteral("%1 is not a regular file and is not read.").arg(path));
    const auto tooLarge = [&] {
        ThrowRuntimeError(
            Err::DeviceIOError, Source,
            QStringLiteral("%1 is larger than %2 MiB and is not read.").arg(path).arg(MaxFileBytes >> 20));
    };
    if (st.st_size > MaxFileBytes) tooLarge();
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowRuntimeError(
                Err::DeviceIOError, Source,
                QStringLiteral("%1 could not be read: %2").arg(path, WholeFile::SystemErrorText(errno)));
        }
        if (bytes.size() + n > MaxFileBytes) tooLarge(); // it grew while being read
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
}

QString QuotedValue(const QString& text) {
    if (text.size() <= MaxQuotedChars) return text;
    return text.left(MaxQuotedChars) + QStringLiteral("...");
}

std::optional<int32_t> WholeNumberOf(const QString& text) {
    const std::optional<double> v = Numbers::TryDriverNumber(text);
    if (!v) return std::nullopt;
    try {
        return Numbers::WholeNumber32(*v);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

namespace {

// What a file holds for one wanted name: the texts of the first children of the first node of
// the root that bears it.
struct Found {
    bool Seen = false;
    int Count = 0; // children taken, at most ChildrenRead
    std::array<QString, ChildrenRead> Texts;
};

[[noreturn]] void TooManyElements(const QString& name, qint64 maxElements, qint64 size) {
    Fail(QStringLiteral("%1 holds more than %2 elements, more than a recipe file of its size (%3 bytes) "
                        "can hold; it is not read.")
             .arg(name)
             .arg(maxElements)
             .arg(size));
}

// What both passes share: the wanted names, what they found, and the item being read.
class Finder {
public:
    QString Comment;
    QString RootName;

protected:
    static constexpr int ItemDepth = 2;  // the root's children
    static constexpr int ChildDepth = 3; // their children

    Finder(const QHash<QString, int>& wanted, std::vector<Found>& found) : m_wanted(wanted), m_found(found) {}

    // The first node of the root with the upper-cased local name, when it is wanted and new.
    Found* Take(const QString& key) {
        const auto slot = m_wanted.constFind(key);
        if (slot == m_wanted.constEnd()) return nullptr;
        Found& found = m_found[size_t(*slot)];
        if (found.Seen) return nullptr;
        found.Seen = true;
        return &found;
    }

    // A child node of the item being read: the next position, while positions are read.
    QString* NextChild() {
        if (m_item->Count >= ChildrenRead) return nullptr;
        return &m_item->Texts[size_t(m_item->Count++)];
    }

    Found* m_item = nullptr;    // the item being read
    QString* m_child = nullptr; // the text of its child element being read

private:
    const QHash<QString, int>& m_wanted;
    std::vector<Found>& m_found;
};

// One pass over a recipe file's bytes: the checks, the comment, the root's name and the nodes
// that the wanted names (upper-cased local names) find.
//
// What counts as a node follows the document model the layout is described in: elements,
// comments, processing instructions, CDATA sections and texts, except texts of white space
// only (a CDATA section always counts, and so does a text of white space with a carriage return
// inside a child element, see IsLoadedText). An element's text is the text of its text and CDATA
// descendants; another node's text is its own.
class Pass : public Finder {
public:
    Pass(const QHash<QString, int>& wanted, std::vector<Found>& found) : Finder(wanted, found) {}

    void Run(const QByteArray& bytes, const QString& name, qint64 maxElements) {
        QXmlStreamReader reader(bytes);
        reader.setNamespaceProcessing(false);
        qint64 elements = 0;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::DTD:
                Fail(QStringLiteral("%1 holds a document type declaration, which is refused.").arg(name));
            case QXmlStreamReader::StartElement:
                if (++m_depth > MaxDepth)
                    Fail(QStringLiteral("%1 nests elements deeper than %2 levels.").arg(name).arg(MaxDepth));
                if (maxElements > 0 && ++elements > maxElements)
                    TooManyElements(name, maxElements, bytes.size());
                StartElement(reader.qualifiedName());
                break;
            case QXmlStreamReader::EndElement:
                if (m_depth == ChildDepth) m_child = nullptr;
                if (m_depth == ItemDepth) m_item = nullptr;
                --m_depth;
                break;
            case QXmlStreamReader::Characters:
                if (reader.isCDATA() || IsLoadedText(reader.text(), m_depth >= ChildDepth))
                    Text(reader.text());
                break;
            case QXmlStreamReader::Comment:
                if (m_depth == 0 && RootName.isEmpty())
                    Comment = reader.text().toString();
                else
                    OtherNode(reader.text());
                break;
            case QXmlStreamReader::ProcessingInstruction:
                if (m_depth > 0) OtherNode(reader.processingInstructionData());
                break;
            default:
                break;
            }
        }
        if (reader.hasError())
            Fail(QStringLiteral("%1 is not well-formed XML (line %2, column %3): %4")
                     .arg(name)
                     .arg(reader.lineNumber())
                     .arg(reader.columnNumber())
                     .arg(reader.errorString()));
        if (RootName.isEmpty()) Fail(QStringLiteral("%1 holds no root element.").arg(name));
    }

private:
    void StartElement(QStringView qualifiedName) {
        if (m_depth == 1) {
            RootName = qualifiedName.toString();
        } else if (m_depth == ItemDepth) {
            m_item = Take(LocalName(qualifiedName).toString().toUpper());
        } else if (m_depth == ChildDepth && m_item) {
            m_child = NextChild();
        }
    }

    void Text(QStringView text) {
        if (m_depth == 1) {
            OtherNode(text);
        } else if (m_depth == ItemDepth && m_item) {
            if (QString* child = NextChild()) *child = text.toString();
        } else if (m_depth >= ChildDepth && m_child) {
            m_child->append(text);
        }
    }

    // A node that is no element (and no text below a child element, which the element's text
    // takes): in the root it has the empty name; in an item it takes a position.
    void OtherNode(QStringView text) {
        if (m_depth == 1) {
            Take(QString());
        } else if (m_depth == ItemDepth && m_item) {
            if (QString* child = NextChild()) *child = text.toString();
        }
    }

    int m_depth = 0;
};

// The same pass for the usual file, straight over its bytes: UTF-8 without a byte-order mark or
// carriage returns, names of letters, digits, "_", "." and "-" without attributes, texts with
// the five predefined references and character references, CDATA sections and comments, white
// space only between the elements of the root and of its items. On anything else, well-formed
// or not, it gives up (false) before taking anything, and the full pass reads the file; so the
// full pass alone words every failure but the element count, which both reach at one element.
class QuickPass : public Finder {
public:
    QuickPass(const QHash<QString, int>& wanted, std::vector<Found>& found) : Finder(wanted, found) {}

    bool Run(const QByteArray& bytes, const QString& name, qint64 maxElements) {
        m_p = bytes.constData();
        m_end = m_p + bytes.size();
        if (std::memchr(m_p, '\r', size_t(bytes.size()))) return false;
        // Before the root: white space and comments.
        for (;;) {
            SkipSpace();
            if (m_p == m_end || *m_p != '<') return false;
            if (!At("<!--")) break;
            if (!ReadComment(&Comment)) return false;
        }
        if (m_end - m_p < 2 || !IsNameByte(m_p[1], true)) return false; // the root's start tag
        std::array<std::string_view, MaxDepth> open;                    // the names of the open elements
        int depth = 0;
        qint64 elements = 0;
        do {
            if (m_p == m_end) return false;
            if (*m_p != '<') {
                const char* runEnd = static_cast<const char*>(std::memchr(m_p, '<', size_t(m_end - m_p)));
                if (!runEnd) return false;
                if (!Text(runEnd, depth)) return false;
                m_p = runEnd;
            } else if (At("</")) {
                m_p += 2;
                const std::string_view tag = ReadName();
                if (tag.empty() || m_p == m_end || *m_p != '>' || tag != open[size_t(depth - 1)])
                    return false;
                ++m_p;
                End(depth--);
            } else if (At("<!--")) {
                QString text;
                if (!ReadComment(&text)) return false;
                OtherNode(depth, text, false);
            } else if (At("<![CDATA[")) {
                m_p += 9;
                const char* close = Find("]]>");
                QString text;
                if (!close || !Chars(m_p, close, &text, false)) return false;
                m_p = close + 3;
                OtherNode(depth, text, true);
            } else {
                ++m_p;
                const std::string_view tag = ReadName();
                if (tag.empty() || m_p == m_end) return false;
                bool closed = false;
                if (*m_p == '/') {
                    closed = true;
                    ++m_p;
                }
                if (m_p == m_end || *m_p != '>') return false;
                ++m_p;
                if (++depth > MaxDepth) return false;
                if (maxElements > 0 && ++elements > maxElements)
                    TooManyElements(name, maxElements, bytes.size());
                open[size_t(depth - 1)] = tag;
                Start(depth, tag);
                if (closed) End(depth--);
            }
        } while (depth > 0);
        // After the root: white space and comments.
        for (;;) {
            SkipSpace();
            if (m_p == m_end) return true;
            if (!At("<!--") || !ReadComment(nullptr)) return false;
        }
    }

private:
    bool At(std::string_view text) const {
        return size_t(m_end - m_p) >= text.size() && std::memcmp(m_p, text.data(), text.size()) == 0;
    }
    const char* Find(std::string_view text) const {
        const std::string_view rest(m_p, size_t(m_end - m_p));
        const size_t at = rest.find(text);
        return at == std::string_view::npos ? nullptr : m_p + at;
    }
    void SkipSpace() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n')) ++m_p;
    }
    static bool IsNameByte(char c, bool first) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
               (!first && ((c >= '0' && c <= '9') || c == '.' || c == '-'));
    }
    std::string_view ReadName() {
        const char* from = m_p;
        while (m_p != m_end && IsNameByte(*m_p, m_p == from)) ++m_p;
        return {from, size_t(m_p - from)};
    }
    // A comment at m_p: its text, when it is one this pass reads.
    bool ReadComment(QString* text) {
        m_p += 4;
        const char* close = Find("--");
        if (!close || close + 2 == m_end || close[2] != '>') return false;
        QString t;
        if (!Chars(m_p, close, text ? &t : nullptr, false)) return false;
        if (text) *text = t;
        m_p = close + 3;
        return true;
    }

    // The characters from..to, with references when `references`, appended to out (when given).
    // False on anything this pass does not read.
    static bool Chars(const char* from, const char* to, QString* out, bool references) {
        if (out) out->reserve(out->size() + (to - from));
        const char* plain = from; // start of a stretch of plain ASCII not yet appended
        auto flush = [&](const char* at) {
            if (out && at > plain) out->append(QLatin1StringView(plain, at - plain));
        };
        for (const char* p = from; p < to;) {
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c < 0x80 && (c != '&' || !references) && c != '>') {
                ++p;
                continue;
            }
            if (c == '\t' || c == '\n') {
                ++p;
                continue;
            }
            if (c == '>') {
                if (references && p - from >= 2 && p[-1] == ']' && p[-2] == ']') return false;
                ++p;
                continue;
            }
            flush(p);
            char32_t code = 0;
            if (c == '&') {
                const char* semi =
                    static_cast<const char*>(std::memchr(p, ';', size_t(std::min<qint64>(to - p, 12))));
                if (!semi) return false;
                const std::string_view ref(p + 1, size_t(semi - p - 1));
                if (ref == "lt")
                    code = '<';
                else if (ref == "gt")
                    code = '>';
                else if (ref == "amp")
                    code = '&';
                else if (ref == "quot")
                    code = '"';
                else if (ref == "apos")
                    code = '\'';
                else if (ref.size() >= 2 && ref[0] == '#') {
                    const bool hex = ref[1] == 'x';
                    const std::string_view digits = ref.substr(hex ? 2 : 1);
                    if (digits.empty() || digits.size() > 7) return false;
                    for (const char d : digits) {
                        int v = -1;
                        if (d >= '0' && d <= '9')
                            v = d - '0';
                        else if (hex && d >= 'a' && d <= 'f')
                            v = d - 'a' + 10;
                        else if (hex && d >= 'A' && d <= 'F')
                            v = d - 'A' + 10;
                        if (v < 0) return false;
                        code = code * (hex ? 16 : 10) + char32_t(v);
                    }
                    if (!IsXmlChar(code)) return false;
                } else {
                    return false;
                }
                p = semi + 1;
            } else if (c < 0x80) {
                return false; // a control character
            } else {
                // UTF-8, strictly: no overlong forms, no surrogates, nothing beyond U+10FFFF.
                const int length = c >= 0xF5 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
                if (length == 0 || to - p < length) return false;
                code = c & (0x7F >> length);
                for (int k = 1; k < length; ++k) {
                    const auto b = static_cast<unsigned char>(p[k]);
                    if ((b & 0xC0) != 0x80) return false;
                    code = (code << 6) | (b & 0x3F);
                }
                if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || !IsXmlChar(code))
                    return false;
                p += length;
            }
            if (out) {
                if (code >= 0x10000) {
                    out->append(QChar(QChar::highSurrogate(code)));
                    out->append(QChar(QChar::lowSurrogate(code)));
                } else {
                    out->append(QChar(char16_t(code)));
                }
            }
            plain = p;
        }
        flush(to);
        return true;
    }

    void Start(int depth, std::string_view tag) {
        if (depth == 1) {
            RootName = QString::fromLatin1(tag.data(), qsizetype(tag.size()));
        } else if (depth == ItemDepth) {
            // An item named as the one before finds nothing new: that one took its name already.
            m_item = tag == m_lastItem ? nullptr : Take(UpperKey(tag));
            m_lastItem = tag;
        } else if (depth == ChildDepth && m_item) {
            m_child = NextChild();
        }
    }
    void End(int depth) {
        if (depth == ChildDepth) m_child = nullptr;
        if (depth == ItemDepth) m_item = nullptr;
    }

    // A text between two marks at the depth: white space only is dropped; in a child element of
    // an item it joins the element's text; elsewhere this pass does not read it.
    bool Text(const char* to, int depth) {
        const char* p = m_p;
        while (p != to && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
        if (p == to) return true;
        if (depth < ChildDepth) return false;
        if (!m_child) return Chars(m_p, to, nullptr, true);
        QString text;
        if (!Chars(m_p, to, &text, true)) return false;
        if (IsLoadedText(text, true)) m_child->append(text);
        return true;
    }

    // A comment or CDATA section at the depth; in a child element of an item, a CDATA section
    // joins the element's text.
    void OtherNode(int depth, const QString& text, bool cdata) {
        if (depth == 1) {
            Take(QString());
        } else if (depth == ItemDepth && m_item) {
            if (QString* child = NextChild()) *child = text;
        } else if (depth >= ChildDepth && m_child && cdata) {
            m_child->append(text);
        }
    }

    // The name upper-cased, in a text kept from one item to the next (its room is reused): the
    // names this pass reads are ASCII letters, digits, "_", "." and "-".
    const QString& UpperKey(std::string_view tag) {
        m_key.resize(qsizetype(tag.size()));
        QChar* out = m_key.data();
        for (const char c : tag) *out++ = QLatin1Char(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        return m_key;
    }

    const char* m_p = nullptr;
    const char* m_end = nullptr;
    std::string_view m_lastItem; // the name of the last item, in the bytes
    QString m_key;
};

// Reads the children of a matched element; raises a failure naming what does not read.
FileFields ReadFields(const Found& found, const QString& id) {
    const std::array<QString, ChildrenRead>& texts = found.Texts;
    if (found.Count < ChildrenRead)
        Fail(QStringLiteral("The element of parameter \"%1\" has %2 children; %3 are needed.")
                 .arg(id)
                 .arg(found.Count)
                 .arg(ChildrenRead));

    auto refused = [&](int child, const char* kind) {
        Fail(QStringLiteral("The %1 of parameter \"%2\" (child %3) is \"%4\", which is not %5.")
                 .arg(ChildNames[size_t(child)], id)
                 .arg(child)
                 .arg(QuotedValue(texts[size_t(child)]), QLatin1String(kind)));
    };
    auto whole = [&](int child) {
        const std::optional<int32_t> v = WholeNumberOf(texts[size_t(child)]);
        if (!v) refused(child, "a whole number in the 32-bit range");
        return *v;
    };
    auto flag = [&](int child) -> int16_t {
        try {
            return Numbers::ToFlag(ParseBoolean(texts[size_t(child)]));
        } catch (const AppError&) {
            refused(child, "a yes/no value");
        }
        return 0; // not reached: refused raises
    };

    FileFields f;
    f.ParameterAddress = whole(0);
    f.ParameterName = texts[1];
    f.Word = flag(2);
    f.ReadOnly = flag(3);
    f.Value = double(whole(4));
    f.ScreenText = texts[5];
    f.DecimalPoint = flag(6);
    f.ParameterUnits = texts[7];
    f.Volatile = flag(8);
    f.ASCIIIdent = texts[9];
    f.ExpertCategory = texts[10];
    f.MasterCategory = texts[11];
    f.CommsCategory = flag(12);
    f.MaxValue = whole(13);
    f.MinValue = whole(14);
    f.HelpIndex = texts[15];
    f.ScreenHint = texts[16];
    f.DisplayType = texts[17];
    return f;
}

// The file read against the recipe: the checks, then the contents. maxElements 0 sets no bound.
Contents ReadBytes(const QByteArray& bytes, const collRecipe& recipe, const QString& fileName,
                   qint64 maxElements) {
    const QString name = fileName.isEmpty() ? QStringLiteral("The recipe file") : fileName;
    // One slot for each upper-cased identifier of the recipe.
    QHash<QString, int> wanted;
    wanted.reserve(qsizetype(recipe.Count()));
    std::vector<int> slotOf;
    slotOf.reserve(size_t(recipe.Count()));
    for (const clsRecipe& p : recipe) {
        const QString key = p.BaseParameterID.toUpper();
        auto it = wanted.constFind(key);
        if (it == wanted.constEnd()) it = wanted.insert(key, int(wanted.size()));
        slotOf.push_back(*it);
    }
    std::vector<Found> found(size_t(wanted.size()));
    Contents contents;
    QuickPass quick(wanted, found);
    if (quick.Run(bytes, name, maxElements)) {
        contents.Comment = DecodeComment(quick.Comment);
        contents.RootName = quick.RootName;
    } else {
        found.assign(found.size(), Found());
        Pass pass(wanted, found);
        pass.Run(bytes, name, maxElements);
        contents.Comment = DecodeComment(pass.Comment);
        contents.RootName = pass.RootName;
    }
    contents.Items.reserve(size_t(recipe.Count()));
    size_t i = 0;
    for (const clsRecipe& p : recipe) {
        const Found& f = found[size_t(slotOf[i++])];
        Item item;
        if (f.Seen) {
            ++contents.Matched;
            try {
                item.Fields = ReadFields(f, p.BaseParameterID);
                item.State = ItemState::Read;
            } catch (const AppError& e) {
                if (p.BaseParameterID.compare(EngineeringUnitsID, Qt::CaseInsensitive) != 0) throw;
                item.State = ItemState::Unreadable;
                item.Problem = e.Description;
            }
        }
        contents.Items.push_back(std::move(item));
    }
    return contents;
}

} // namespace

qint64 MaxElements(qint64 fileBytes) {
    return 64 + fileBytes / MinBytesPerElement;
}

Contents Read(const QByteArray& bytes, const collRecipe& recipe, const QString& fileName) {
    return ReadBytes(bytes, recipe, fileName, MaxElements(bytes.size()));
}

Contents ReadFile(const QString& path, const collRecipe& recipe) {
    return Read(ReadFileBytes(path), recipe, path);
}

QDomDocument Outline(const Contents& contents) {
    QDomDocument document;
    document.appendChild(document.createComment(EncodeComment(contents.Comment)));
    document.appendChild(document.createElement(contents.RootName));
    return document;
}

QStringList Apply(const Contents& contents, collRecipe& recipe, QString& engineeringUnits) {
    QStringList placementKept;
    size_t i = 0;
    for (clsRecipe& p : recipe) {
        if (i >= contents.Items.size()) break;
        const Item& item = contents.Items[i++];
        if (item.State == ItemState::Unreadable) {
            p.ScreenText.clear();
            engineeringUnits.clear();
            continue;
        }
        if (item.State != ItemState::Read) continue;
        const FileFields& f = item.Fields;
        // Address and word say where the device is written, the read-only flag and the
        // communication category whether it is written at all: the loaded driver's stay, as do
        // its limits.
        if (f.ParameterAddress != p.ParameterAddress || f.Word != p.Word ||
            (f.ReadOnly != 0) != (p.ReadOnly != 0) || (f.CommsCategory != 0) != (p.CommsCategory != 0))
            placementKept << p.BaseParameterID;
        p.ParameterName = f.ParameterName;
        p.Value = f.Value;
        p.ScreenText = f.ScreenText;
        p.DecimalPoint = f.DecimalPoint;
        p.ParameterUnits = f.ParameterUnits;
        p.Volatile = f.Volatile;
        p.ASCIIIdent = f.ASCIIIdent;
        p.ExpertCategory = f.ExpertCategory;
        p.MasterCategory = f.MasterCategory;
        p.HelpIndex = f.HelpIndex;
        p.ScreenHint = f.ScreenHint;
        p.DisplayType = f.DisplayType;
        p.Relavence = -1;
        if (p.BaseParameterID == EngineeringUnitsID) engineeringUnits = p.ScreenText;
    }
    return placementKept;
}

bool NeedsMissingWarning(const Contents& contents, const collRecipe& recipe) {
    if (contents.Matched >= recipe.Count()) return false;
    size_t i = 0;
    for (const clsRecipe& p : recipe) {
        if (i >= contents.Items.size()) break;
        if (contents.Items[i++].State == ItemState::Missing && p.BaseParameterID.toUpper() != Option5Type)
            return true;
    }
    return false;
}

} // namespace RecipeFile
