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
#include <fcntl.h>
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

// The text's code points; empty when it holds a lone surrogate.
std::optional<std::vector<char32_t>> CodePoints(const QString& text) {
    std::vector<char32_t> out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(ch, text[i + 1]));
            ++i;
        } else if (ch.isSurrogate()) {
            return std::nullopt;
        } else {
            out.push_back(ch.unicode());
        }
    }
    return out;
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// True when every character may stand in an XML document (no control characters but tab,
// line feed and carriage return, no lone surrogates, no U+FFFE or U+FFFF).
bool IsXmlText(const QString& text) {
    const auto points = CodePoints(text);
    return points && std::all_of(points->begin(), points->end(), IsXmlChar);
}

bool IsBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    });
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

// The part of a node name after its namespace prefix.
QString LocalName(const QDomNode& node) {
    if (!node.isElement()) return {};
    const QString name = node.nodeName();
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// A node's whole text content.
QString TextOf(const QDomNode& node) {
    if (!node.isElement()) return node.nodeValue();
    // The usual case, an element holding one text, without walking its content.
    const QDomNode only = node.firstChild();
    if (!only.isNull() && only.nextSibling().isNull() && only.isCharacterData() && !only.isComment())
        return only.nodeValue();
    return node.toElement().text();
}

} // namespace

QString RecipeFolder(const QString& language, const QString& databaseName, const QString& device) {
    return AppFolder::Join(QStringLiteral("\\Device_Database\\") + language + QStringLiteral("\\__") +
                           databaseName + QStringLiteral("_Database\\__") + device +
                           QStringLiteral("_Parvane\\__") + device + QStringLiteral("_Recipes\\"));
}

bool IsElementName(const QString& name) {
    const auto points = CodePoints(name);
    return points && !points->empty() && IsNameStartChar(points->front()) &&
           std::all_of(points->begin(), points->end(), IsNameChar);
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

QDomDocument BuildDocument(const collRecipe& recipe, const QString& comment, const QString& rootName) {
    if (!IsXmlText(comment)) Fail(QStringLiteral("The comment holds a character that XML cannot hold."));
    const QString root = TrimSpaces(rootName);
    if (!IsElementName(root))
        Fail(QStringLiteral("The root element name \"%1\" is not an XML element name.").arg(root));

    QDomDocument document;
    document.appendChild(document.createComment(EncodeComment(comment)));
    QDomElement rootElement = document.createElement(root);
    document.appendChild(rootElement);
    for (const clsRecipe& p : recipe) {
        if (!IsElementName(p.BaseParameterID))
            Fail(QStringLiteral("The parameter identifier \"%1\" is not an XML element name.")
                     .arg(p.BaseParameterID));
        QDomElement element = document.createElement(p.BaseParameterID);
        const std::array<QString, 19> texts = ChildTexts(p);
        for (size_t i = 0; i < texts.size(); ++i) {
            if (!IsXmlText(texts[i]))
                Fail(QStringLiteral("The %1 of parameter \"%2\" holds a character that XML cannot hold.")
                         .arg(ChildNames[i], p.BaseParameterID));
            QDomElement child = document.createElement(ChildNames[i]);
            if (!texts[i].isEmpty() && IsBlank(texts[i]))
                child.appendChild(document.createCDATASection(texts[i]));
            else
                child.appendChild(document.createTextNode(texts[i]));
            element.appendChild(child);
        }
        rootElement.appendChild(element);
    }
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
    SaveWhole(DocumentBytes(BuildDocument(recipe, comment, rootName)), path);
}

QDomDocument ParseDocument(const QByteArray& bytes, const QString& fileName) {
    const QString name = fileName.isEmpty() ? QStringLiteral("The recipe file") : fileName;
    // A first pass checks what the document parser would take on trust: no document type (its
    // entities), no deep nesting, well-formed throughout.
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            Fail(QStringLiteral("%1 holds a document type declaration, which is refused.").arg(name));
        case QXmlStreamReader::StartElement:
            if (++depth > MaxDepth)
                Fail(QStringLiteral("%1 nests elements deeper than %2 levels.").arg(name).arg(MaxDepth));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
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

    QDomDocument document;
    QString error;
    int line = 0, column = 0;
    if (!document.setContent(bytes, false, &error, &line, &column))
        Fail(QStringLiteral("%1 is not well-formed XML (line %2, column %3): %4")
                 .arg(name)
                 .arg(line)
                 .arg(column)
                 .arg(error));
    if (document.documentElement().isNull()) Fail(QStringLiteral("%1 holds no root element.").arg(name));
    return document;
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

QDomDocument LoadDocument(const QString& path) {
    return ParseDocument(ReadFileBytes(path), path);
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

// Reads the children of a matched element; raises a failure naming what does not read.
FileFields ReadFields(const QDomNode& element, const QString& id) {
    std::array<QString, ChildrenRead> texts;
    int count = 0;
    for (QDomNode n = element.firstChild(); !n.isNull() && count < ChildrenRead; n = n.nextSibling())
        texts[size_t(count++)] = TextOf(n);
    if (count < ChildrenRead)
        Fail(QStringLiteral("The element of parameter \"%1\" has %2 children; %3 are needed.")
                 .arg(id)
                 .arg(count)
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

} // namespace

Contents ReadContents(const QDomDocument& document, const collRecipe& recipe) {
    Contents contents;
    for (QDomNode n = document.firstChild(); !n.isNull() && !n.isElement(); n = n.nextSibling())
        if (n.isComment()) contents.Comment = DecodeComment(n.nodeValue());

    // The first child node of the root for each upper-cased local name.
    const QDomElement root = document.documentElement();
    QHash<QString, QDomNode> firstByName;
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QString key = LocalName(n).toUpper();
        if (!firstByName.contains(key)) firstByName.insert(key, n);
    }

    contents.Items.reserve(size_t(recipe.Count()));
    for (const clsRecipe& p : recipe) {
        Item item;
        const auto found = firstByName.constFind(p.BaseParameterID.toUpper());
        if (found != firstByName.constEnd()) {
            ++contents.Matched;
            try {
                item.Fields = ReadFields(*found, p.BaseParameterID);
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
        // Address and word say where the device is written: the loaded driver's stay.
        if (f.ParameterAddress != p.ParameterAddress || f.Word != p.Word) placementKept << p.BaseParameterID;
        p.ParameterName = f.ParameterName;
        p.ReadOnly = f.ReadOnly;
        p.Value = f.Value;
        p.ScreenText = f.ScreenText;
        p.DecimalPoint = f.DecimalPoint;
        p.ParameterUnits = f.ParameterUnits;
        p.Volatile = f.Volatile;
        p.ASCIIIdent = f.ASCIIIdent;
        p.ExpertCategory = f.ExpertCategory;
        p.MasterCategory = f.MasterCategory;
        p.CommsCategory = f.CommsCategory;
        p.MaxValue = f.MaxValue;
        p.MinValue = f.MinValue;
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
