#pragma once
// Recipe files: the XML document that holds one recipe, its writing and its reading.
//
// Layout, in document order, with nothing between the elements:
//   <!--comment--> (a line break) <Root><ParamID><ParameterAddress>..</ParameterAddress> ... </ParamID> ...
//   </Root>
// - the comment is the recipe comment; always there, empty when the comment is empty;
// - the root is named by the root-name setting less surrounding spaces;
// - one element per recipe parameter, in recipe order, named by its BaseParameterID as held;
// - inside each, the 19 child elements of ChildNames in that order, each holding only text.
// No XML declaration, UTF-8, no byte-order mark.
//
// Text forms: texts as held (XML escaping; a carriage return as the reference "&#xd;"; a text of
// white space only, a no-break space and the other white space of Unicode included, as CDATA
// sections with its carriage returns as references between them, so that reading keeps it
// unchanged); whole numbers in decimal digits; flags "-1" or "0"; the
// value ("DefaultValue") as a whole number when it is one, else in at most 15 significant
// digits with the point as decimal sign, never in exponent form.
//
// A comment that XML cannot hold as it is (two hyphens in a row, or a final hyphen) is written
// with a zero-width space (U+200B) after each hyphen that is followed by a hyphen, by a
// zero-width space or by the end; reading takes one zero-width space away after each hyphen.
// A comment without such hyphens is written unchanged.
//
// Reading: the file is read whole, then in one pass that checks it and takes what the recipe needs;
// nothing is taken from a file that fails. A file that cannot be read, is not well-formed XML,
// holds a document type declaration, nests elements deeper than MaxDepth, or holds more elements
// than a recipe file of its size can (MaxElements) is refused, the last as soon as the count is
// passed. Leading XML declarations and processing instructions are skipped; the leading comments
// give the comment (the last one wins); the first element is the root, whatever its name. A recipe
// parameter matches the first child node of the root whose local name (without a namespace prefix)
// equals its BaseParameterID, both upper-cased. The children of a matched element are taken by
// position (0 upwards; names not looked at): 0 ParameterAddress, 1 ParameterName, 2 Word, 3
// ReadOnly, 4 Value, 5 ScreenText, 6 DecimalPoint, 7 ParameterUnits, 8 Volatile, 9 ASCIIIdent, 10
// ExpertCategory, 11 MasterCategory, 12 CommsCategory, 13 MaxValue, 14 MinValue, 15 HelpIndex, 16
// ScreenHint, 17 DisplayType; child 18 and later are not read. A text node of white space only
// is not loaded (CDATA sections always are), except one inside a child element that holds a
// carriage return: only a character reference gives one, so the text was written to be kept.
//
// Failures raise AppError with number Err::XmlError (or the file error's number) and a
// description that names the file or the parameter.

#include "model/clsRecipe.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace RecipeFile {

// The child elements of a parameter element, in order.
inline const std::array<QString, 19> ChildNames = {
    QStringLiteral("ParameterAddress"), QStringLiteral("ParameterName"),  QStringLiteral("Word1"),
    QStringLiteral("Readonly"),         QStringLiteral("DefaultValue"),   QStringLiteral("ScreenText"),
    QStringLiteral("DecimalPoint"),     QStringLiteral("ParameterUnits"), QStringLiteral("Volatile"),
    QStringLiteral("ASCIIIndent"),      QStringLiteral("ExpertCategory"), QStringLiteral("MasterCategory"),
    QStringLiteral("CommsCategory"),    QStringLiteral("MaxValue"),       QStringLiteral("MinValue"),
    QStringLiteral("HelpIndex"),        QStringLiteral("ScreenHint"),     QStringLiteral("DisplayType"),
    QStringLiteral("Relavence")};

// The number of children a parameter element needs to be read.
constexpr int ChildrenRead = 18;

// Elements nested deeper than this refuse the file (a recipe file needs three levels).
constexpr int MaxDepth = 64;

// The identifier whose absence alone does not call for the missing-parameter warning.
inline const QString Option5Type = QStringLiteral("OPTION5_TYPE");

// The identifier of the engineering-units parameter.
inline const QString EngineeringUnitsID = QStringLiteral("Engineering_units");

// The recipes folder of a driver, with a closing separator, below the application folder:
//   Device_Database/<language>/__<databaseName>_Database/__<device>_Parvane/__<device>_Recipes/
// (each existing component matched without regard to case). The open dialog passes the driver
// name as databaseName (the driver's own folder), the save dialog the device name.
QString RecipeFolder(const QString& language, const QString& databaseName, const QString& device);

// --- Writing ---

// True when the text can name an element: an XML name without a colon.
bool IsElementName(const QString& name);

// The value's text form: a whole number in digits, otherwise at most 15 significant digits
// with the point.
QString ValueText(double value);

// The comment as it is written into the file, and back.
QString EncodeComment(const QString& comment);
QString DecodeComment(const QString& text);

// The bytes of a recipe's file, written in one pass. The root is named rootName less leading
// and trailing spaces; an empty recipe gives the comment and an empty root. Fails when the root
// name or an identifier is not an element name, or a text holds a character that XML cannot hold.
QByteArray FileBytes(const collRecipe& recipe, const QString& comment, const QString& rootName);

// The same file as a document tree, for tools that look into or change one; and a tree's bytes as
// a file holds them.
QDomDocument BuildDocument(const collRecipe& recipe, const QString& comment, const QString& rootName);
QByteArray DocumentBytes(const QDomDocument& document);

// Writes bytes to path whole or not at all: on failure the file there keeps what it held, and
// the failure gives the system's reason (a full disk says so).
void SaveWhole(const QByteArray& bytes, const QString& path);

// Writes the recipe's file to path (nothing is written when the bytes cannot be made).
void Write(const QString& path, const collRecipe& recipe, const QString& comment, const QString& rootName);

// --- Reading ---

// The largest recipe file that is read (a recipe of 2,000 parameters takes about 1 MB).
constexpr qint64 MaxFileBytes = qint64(64) << 20;

// A recipe parameter takes 20 elements and, with the names of its children, over 400 bytes (over
// 20 bytes an element). A file with more than one element for every MinBytesPerElement bytes
// (and a few more) holds no recipe of its size: it is refused when its count passes that.
constexpr qint64 MinBytesPerElement = 8;
qint64 MaxElements(qint64 fileBytes);

// A value quoted in a failure is cut to this many characters.
constexpr int MaxQuotedChars = 80;

// The bytes of the file at path. Only a regular file (a link is followed) of at most
// MaxFileBytes is read; anything else (a pipe, a device, a folder) is refused without waiting
// on it. Failures name the file and the reason.
QByteArray ReadFileBytes(const QString& path);

// The value cut to MaxQuotedChars characters, "..." marking a cut.
QString QuotedValue(const QString& text);

// What a file holds for one recipe parameter (the fields read, in reading order).
struct FileFields {
    int32_t ParameterAddress = 0;
    QString ParameterName;
    int16_t Word = 0;
    int16_t ReadOnly = 0;
    double Value = 0;
    QString ScreenText;
    int16_t DecimalPoint = 0;
    QString ParameterUnits;
    int16_t Volatile = 0;
    QString ASCIIIdent;
    QString ExpertCategory;
    QString MasterCategory;
    int16_t CommsCategory = 0;
    int32_t MaxValue = 0;
    int32_t MinValue = 0;
    QString HelpIndex;
    QString ScreenHint;
    QString DisplayType;
};

// What a file gives one recipe parameter.
enum class ItemState {
    Missing,   // no element matched
    Read,      // matched and read
    Unreadable // the engineering-units parameter matched an element that does not read
};

struct Item {
    ItemState State = ItemState::Missing;
    FileFields Fields;
    QString Problem; // why an Unreadable item did not read
};

// What a file gives the recipe, position by position.
struct Contents {
    QString Comment;
    QString RootName;        // as the file names it
    std::vector<Item> Items; // one per recipe parameter, in recipe order
    int32_t Matched = 0;     // items Read or Unreadable
};

// A whole number of the file: a point, or a single comma, as decimal sign, no digit grouping,
// surrounding white space allowed; taken to the nearest whole number, a half to the even one.
// Empty when the text is no number or lies outside the 32-bit range.
std::optional<int32_t> WholeNumberOf(const QString& text);

// Reads a file's bytes (fileName names it in failures), or the file at path, against the recipe
// without changing it, in one pass. A matched element with fewer than ChildrenRead children or
// with a text that its conversion refuses fails the whole read, except for the engineering-units
// parameter (its identifier compared without regard to case), whose item is then Unreadable.
Contents Read(const QByteArray& bytes, const collRecipe& recipe, const QString& fileName = {});
Contents ReadFile(const QString& path, const collRecipe& recipe);

// A document of what was read of the file's outline: its comment and its root, empty.
QDomDocument Outline(const Contents& contents);

// Puts what was read into the recipe. A Read item takes every field read and Relavence true,
// except ParameterAddress, Word, ReadOnly, CommsCategory, MaxValue and MinValue, which keep the
// recipe's (the driver's) values; the identifiers stay as they are. The value is taken as the
// file gives it: what the driver's limits allow is for the rules to say (modRecipeFileValues).
// An item whose identifier is exactly "Engineering_units" sets engineeringUnits to its
// ScreenText; an Unreadable item empties its ScreenText and engineeringUnits. Returns the
// identifiers of the Read items whose file address, word flag, read-only flag or communication
// category (each flag as true or false) differs from the recipe's.
QStringList Apply(const Contents& contents, collRecipe& recipe, QString& engineeringUnits);

// True when some recipe parameter found no element, unless every such parameter's identifier,
// upper-cased, is "OPTION5_TYPE".
bool NeedsMissingWarning(const Contents& contents, const collRecipe& recipe);

} // namespace RecipeFile
