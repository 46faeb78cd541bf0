// Recipe files without windows: the exact bytes written, the text forms, the comment's
// encoding, the names refused, the checks on reading and what a file gives the recipe.
#include "core/modErrorHandling.h"
#include "model/modRecipeFile.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/Filled.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

// A failed open fails the test but returns only from this helper, so the caller carries on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The error number a call raises, 0 when it raises none.
template <class F> int32_t ErrorOf(F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.Number;
    }
    return 0;
}

// A parameter element with 19 children of plain texts; overrides replace children by position,
// and only the first `children` are written.
QString ParamXml(const QString& id, const std::map<int, QString>& overrides = {}, int children = 19) {
    // The indexes follow the child order of the element, as the reading test below maps them: 0 is
    // the address, 4 the value, 5 the screen text, and 13 and 14 the limits 32767 and -32768.
    QStringList texts = {"101",     "Name",          "-1", "0",     "5",      "5", "0", "",     "0", "",
                         "General", "Configuration", "-1", "32767", "-32768", "",  "",  "TEXT", "-1"};
    for (const auto& [i, t] : overrides) texts[i] = t;
    // The element name is used exactly as given, so a prefixed or differently cased name such as
    // v:SETPOINT can be written.
    QString xml = "<" + id + ">";
    for (int i = 0; i < children; ++i)
        xml += "<" + RecipeFile::ChildNames[size_t(i)] + ">" + texts[i] + "</" +
               RecipeFile::ChildNames[size_t(i)] + ">";
    return xml + "</" + id + ">";
}

// The description of the failure a call raises, empty when it raises none.
template <class F> QString DescriptionOf(F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.Description;
    }
    return {};
}

// Runs each test once under every number format that UnderEachNumberFormat provides, so the bytes
// written must not depend on the format.
class RecipeFileWriting : public UnderEachNumberFormat {
protected:
    // d.Parameter adds parameters to Drivers().CurrentRecipe, the collection that Write is given.
    RulesFixture d;
    QTemporaryDir dir;
};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(RecipeFileWriting);

TEST_P(RecipeFileWriting, OneParameterFileByteForByte) {
    // Fields left alone keep what the fixture gave them, such as address 101 and the flags that
    // appear in the expected bytes.
    clsRecipe& p = d.Parameter("Set_Point1", 12.5);
    p.ParameterName = "Set & <Point>";
    p.ScreenText = QString::fromUtf8("12.5 \xC2\xB0"
                                     "C");
    p.DecimalPoint = -1;
    p.ParameterUnits = QString::fromUtf8("\xC2\xB0"
                                         "C");
    p.ASCIIIdent = "SP1";
    p.ExpertCategory = "  Inputs  ";
    p.MasterCategory = "Operator";
    p.MaxValue = 9999;
    p.MinValue = -1999;
    p.HelpIndex = "sp";
    p.ScreenHint = "a \"quoted\" 'hint'";
    p.ScreenNoEdit = -1; // not written

    const QString path = dir.filePath("one.xml");
    // The root name is trimmed to Recipe. The comment is written raw, newline, > and & included.
    RecipeFile::Write(path, *Drivers().CurrentRecipe, "Line 1\nx > y & z", "  Recipe  ");

    // The element order is fixed, with the file's own spellings Word1, Readonly, ASCIIIndent and
    // Relavence, and the value is written as DefaultValue. There is no XML declaration. Only & and
    // < are escaped; >, quotes, apostrophes and raw UTF-8 bytes stay as they are.
    const QByteArray expected =
        "<!--Line 1\nx > y & z-->\n"
        "<Recipe><Set_Point1>"
        "<ParameterAddress>101</ParameterAddress>"
        "<ParameterName>Set &amp; &lt;Point></ParameterName>"
        "<Word1>-1</Word1><Readonly>0</Readonly>"
        "<DefaultValue>12.5</DefaultValue>"
        "<ScreenText>12.5 \xC2\xB0"
        "C</ScreenText>"
        "<DecimalPoint>-1</DecimalPoint>"
        "<ParameterUnits>\xC2\xB0"
        "C</ParameterUnits>"
        "<Volatile>0</Volatile><ASCIIIndent>SP1</ASCIIIndent>"
        "<ExpertCategory>  Inputs  </ExpertCategory><MasterCategory>Operator</MasterCategory>"
        "<CommsCategory>-1</CommsCategory><MaxValue>9999</MaxValue><MinValue>-1999</MinValue>"
        "<HelpIndex>sp</HelpIndex><ScreenHint>a \"quoted\" 'hint'</ScreenHint>"
        "<DisplayType>TEXT</DisplayType><Relavence>-1</Relavence>"
        "</Set_Point1></Recipe>";
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_P(RecipeFileWriting, EmptyRecipeWritesTheCommentAndAnEmptyRoot) {
    const QString path = dir.filePath("empty.xml");
    RecipeFile::Write(path, *Drivers().CurrentRecipe, "", "Recipe");
    // An empty comment still gives <!----> and its newline, and a root with no parameters is
    // self-closed.
    EXPECT_EQ(ReadAll(path), QByteArray("<!---->\n<Recipe/>"));
}

TEST_P(RecipeFileWriting, ValueTexts) {
    // Values are written with up to fifteen significant digits, no exponent and no trailing zeros.
    // So 0.1 + 0.2 gives 0.3, 1/3 gives fifteen threes, 1e-7 gives 0.0000001 and -0.0 gives 0.
    const std::pair<double, const char*> cases[] = {
        {12, "12"},          {-3, "-3"},
        {12.5, "12.5"},      {-0.0, "0"},
        {0.1 + 0.2, "0.3"},  {1234567.891, "1234567.891"},
        {1e-7, "0.0000001"}, {2147483648.0, "2147483648"},
        {-2.25, "-2.25"},    {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(RecipeFile::ValueText(value), text) << value;
}

TEST(RecipeFileComment, EveryCommentReadsBackAndTheFileStaysWellFormed) {
    // XML comments cannot hold -- or a closing -, so those must be written in another form. The
    // zero-width space cases check that texts holding that character beside hyphens still read
    // back exactly.
    const QString zws = QString(QChar(0x200B));
    const QString comments[] = {"",        "plain - text",        "two--hyphens", "ends-",           "---",
                                "-" + zws, zws + "-" + zws + zws, "a\nb\n",       "<!-- nested -->", "x-->y"};
    RulesFixture d;
    d.Parameter("P", 1);
    for (const QString& comment : comments) {
        const QByteArray bytes =
            RecipeFile::DocumentBytes(RecipeFile::BuildDocument(*Drivers().CurrentRecipe, comment, "R"));
        RecipeFile::Contents c;
        // Read must accept every document built here, and its Contents must give the comment back
        // as it was.
        ASSERT_NO_THROW(c = RecipeFile::Read(bytes, *Drivers().CurrentRecipe)) << comment.toStdString();
        EXPECT_EQ(c.Comment, comment);
    }
    // A comment XML can hold as it is is written unchanged.
    EXPECT_TRUE(
        RecipeFile::DocumentBytes(RecipeFile::BuildDocument(*Drivers().CurrentRecipe, "plain - text", "R"))
            .startsWith("<!--plain - text-->"));
}

TEST(RecipeFileNames, NamesAndTextsXmlCannotHoldFailTheBuild) {
    RulesFixture d;
    d.Parameter("Good_Name.2-b");
    d.Parameter(QString::fromUtf8("Temp\xC3\xA9rature"));
    // A root with surrounding spaces is trimmed and accepted. Dots, hyphens, digits after the
    // first character and non-ASCII letters all make valid element names.
    EXPECT_EQ(ErrorOf([] { RecipeFile::BuildDocument(*Drivers().CurrentRecipe, "", " Root "); }), 0);

    // Empty or blank roots, a leading digit, an inner space, a colon and markup characters are all
    // refused as element names with XmlError.
    for (const char* root : {"", "   ", "1Root", "Ro ot", "x:y", "<R>"})
        EXPECT_EQ(ErrorOf([&] { RecipeFile::BuildDocument(*Drivers().CurrentRecipe, "", root); }),
                  Err::XmlError)
            << root;
    for (const char* id : {"2nd", "a b", "", "p:q", "a&b"}) {
        RulesFixture bad;
        bad.Parameter(id);
        EXPECT_EQ(ErrorOf([] { RecipeFile::BuildDocument(*Drivers().CurrentRecipe, "", "R"); }),
                  Err::XmlError)
            << id;
    }
    RulesFixture control;
    // The BEL character, code 7, cannot appear in XML 1.0 text, and a lone surrogate in the
    // comment is no valid character either, so both fail the build.
    control.Parameter("P").ScreenHint = QString("bell") + QChar(7);
    EXPECT_EQ(ErrorOf([] { RecipeFile::BuildDocument(*Drivers().CurrentRecipe, "", "R"); }), Err::XmlError);
    EXPECT_EQ(
        ErrorOf([] { RecipeFile::BuildDocument(*Drivers().CurrentRecipe, QString(QChar(0xD800)), "R"); }),
        Err::XmlError);
}

TEST(RecipeFileSave, AFailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    // A name so long that no temporary file can be made beside it.
    const QString path = dir.filePath(QString(250, 'a') + ".xml");
    WriteAll(path, "old");
    RulesFixture d;
    d.Parameter("P", 1);
    // Any error will do here; what counts is that the old bytes survive.
    EXPECT_NE(ErrorOf([&] { RecipeFile::Write(path, *Drivers().CurrentRecipe, "", "R"); }), 0);
    EXPECT_EQ(ReadAll(path), "old");
    // So does a build that fails.
    const QString other = dir.filePath("r.xml");
    WriteAll(other, "old");
    // An empty root fails the build with XmlError, and the existing file keeps its bytes.
    EXPECT_EQ(ErrorOf([&] { RecipeFile::Write(other, *Drivers().CurrentRecipe, "", ""); }), Err::XmlError);
    EXPECT_EQ(ReadAll(other), "old");
}

TEST(RecipeFileSave, AFailedWriteNamesTheSystemsReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.xml");
    WriteAll(path, "old");
    RulesFixture d;
    // Fifty parameters make a file larger than the 1000-byte limit below, so the write runs into
    // EFBIG.
    for (int i = 0; i < 50; ++i) d.Parameter(QStringLiteral("P%1").arg(i), i);
    QString why;
    {
        // Within this scope, writing past 1000 bytes fails with EFBIG. The description must quote
        // the system's text for it along with the path.
        FileSizeLimit limit(1000);
        why = DescriptionOf([&] { RecipeFile::Write(path, *Drivers().CurrentRecipe, "", "R"); });
    }
    EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << why.toStdString();
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
    EXPECT_EQ(ReadAll(path), "old");
    // Only r.xml remains, hidden files included, so nothing left over from the failed write stays
    // in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.xml"});

    // A new file gets the permissions of the umask; a file replaced keeps its own.
    const mode_t oldMask = umask(027);
    RecipeFile::Write(dir.filePath("new.xml"), *Drivers().CurrentRecipe, "", "R");
    umask(oldMask);
    EXPECT_EQ(QFile::permissions(dir.filePath("new.xml")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                    QFile::ReadOther | QFile::ReadGroup);
    // The replaced file keeps the ReadOther bit that was set on it above.
    RecipeFile::Write(path, *Drivers().CurrentRecipe, "", "R");
    EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOther);
}

TEST(RecipeFileNumbers, WholeNumbersOfAFile) {
    // Whole numbers take . or , as the single decimal mark and round halves to even: 12.5 gives
    // 12, 13.5 gives 14, -2.5 gives -2. Surrounding spaces and an exponent are allowed. Group
    // separators, trailing letters, empty text and anything past int32 give no value.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"12", 12},
        {"12.5", 12},
        {"13.5", 14},
        {"12,5", 12},
        {"-2.5", -2},
        {" 7 ", 7},
        {".5", 0},
        {"1e3", 1000},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"1,234,567", std::nullopt},
        {"1.234,5", std::nullopt},
        {"1 234", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(RecipeFile::WholeNumberOf(text), value) << text;
}

TEST(RecipeFileParsing, HostileAndBrokenFilesAreRefused) {
    const QByteArray valid = ("<!--c--><R>" + ParamXml("P") + "</R>").toUtf8();
    // Any document type is refused, even one with no entities. 10 * 1024 * 1024 / 7 gives 1497965
    // pairs of <a> and </a>, about 10 MB of nesting, which must also fail with XmlError.
    const std::pair<const char*, QByteArray> cases[] = {
        {"entities in a document type",
         "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><R><P>&c;</P></R>"},
        {"external entity", "<!DOCTYPE R [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><R>&x;</R>"},
        {"document type without entities", "<!DOCTYPE R><R/>"},
        {"truncated", valid.left(valid.size() / 2)},
        {"10 MB of well-formed nesting", QByteArray("<a>").repeated(10 * 1024 * 1024 / 7) +
                                             QByteArray("</a>").repeated(10 * 1024 * 1024 / 7)},
        {"undeclared entity", "<R>&foo;</R>"},
        {"not XML", "ParameterAddress=1"},
        {"empty", ""},
        {"only a comment", "<!--c-->"},
        {"two roots", "<R/><S/>"},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_EQ(ErrorOf([&] { RecipeFile::Read(bytes, collRecipe()); }), Err::XmlError) << what;
    // A missing path gives FileNotFound rather than XmlError.
    EXPECT_EQ(ErrorOf([] { RecipeFile::ReadFile(QDir::tempPath() + "/no/such/recipe.xml", collRecipe()); }),
              Err::FileNotFound);
}

// Only regular files of at most 64 MiB are read: a pipe is not waited on, a link to an endless
// device is not read, a huge file is not taken into memory.
TEST(RecipeFileParsing, OnlyRegularFilesOfBoundedSizeAreRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.xml");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.xml");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString huge = dir.filePath("huge.xml");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(RecipeFile::MaxFileBytes + 1)); // sparse: takes no room
    }
    const QString folder = dir.filePath("folder.xml");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::pair<QString, const char*> cases[] = {
        {fifo, "not a regular file"},
        {zero, "not a regular file"},
        {folder, "not a regular file"},
        {huge, "larger than 64 MiB"},
    };
    for (const auto& [path, reason] : cases) {
        QElapsedTimer clock;
        clock.start();
        const QString why = DescriptionOf([&] { RecipeFile::ReadFile(path, collRecipe()); });
        EXPECT_TRUE(why.contains(path) && why.contains(QLatin1String(reason))) << why.toStdString();
        // The five-second bound shows the FIFO was not waited on and /dev/zero was not read
        // through.
        EXPECT_LT(clock.elapsed(), 5000) << reason;
    }
    // A file just within the limit is read (and refused only as XML).
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(4096));
    }
    EXPECT_TRUE(DescriptionOf([&] { RecipeFile::ReadFile(huge, collRecipe()); }).contains("not well-formed"));
}

// A file of a great many empty elements is refused, with the file and the reason, before its
// elements are read; a file of short elements that a recipe of its size could hold is read. Both
// reading passes keep the bound: an XML declaration sends a file past the fast one to the full one.
TEST(RecipeFileParsing, MoreElementsThanARecipeOfItsSizeCanHoldAreRefused) {
    QTemporaryDir dir;
    RulesFixture d;
    d.Parameter("P", 5);
    for (const QByteArray& prolog : {QByteArray(), QByteArray("<?xml version=\"1.0\"?>")}) {
        SCOPED_TRACE(prolog.isEmpty() ? "fast pass" : "full pass");
        const QString flood = dir.filePath("flood.xml");
        // 262144 empty elements of four bytes each make about 1 MiB for a one-parameter recipe.
        // The refusal must leave that parameter's Value at 5.
        WriteAll(flood, prolog + "<R>" + QByteArray("<a/>").repeated(256 * 1024) + "</R>");
        const QString why = DescriptionOf([&] { RecipeFile::ReadFile(flood, *Drivers().CurrentRecipe); });
        EXPECT_TRUE(why.contains(flood) && why.contains("elements")) << why.toStdString();
        EXPECT_EQ(Drivers().CurrentRecipe->Item(1).Value, 5);

        const QString dense = dir.filePath("dense.xml");
        // 65536 elements of eight bytes each make about 512 KiB, one element per eight bytes
        // against one per four in flood.xml, and this file reads without error.
        WriteAll(dense, prolog + "<R>" + QByteArray("<a>1</a>").repeated(64 * 1024) + "</R>");
        EXPECT_EQ(DescriptionOf([&] { RecipeFile::ReadFile(dense, *Drivers().CurrentRecipe); }), "");
    }
}

class RecipeFileReading : public ::testing::Test {
protected:
    // Aux_Temp with value 7 sits at position 1 and Setpoint with value 1 at position 2. The Items
    // of a read follow this recipe order.
    void SetUp() override {
        d.Parameter("Aux_Temp", 7);
        d.Parameter("Setpoint", 1);
    }
    RecipeFile::Contents Read(const QString& xml) {
        return RecipeFile::Read(xml.toUtf8(), *Drivers().CurrentRecipe);
    }
    RulesFixture d;
};

TEST_F(RecipeFileReading, MatchingIgnoresCaseOrderPrefixesAndExtraElements) {
    // Comment comes from the second of the two comments before the root, not from the one inside
    // it. Items follow recipe order, so Aux_Temp comes first although SETPOINT is written first.
    const QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?app note?><!--first--><!--second-->"
                        "<AnyRoot xmlns:v=\"urn:x\">\n  <!--inside-->\n  <Extra/>\n  " +
                        ParamXml("v:SETPOINT", {{4, "40"}}) + "\n  " + ParamXml("aux_temp", {{4, "20"}}) +
                        ParamXml("Aux_Temp", {{4, "99"}}) + "\n</AnyRoot>";
    const RecipeFile::Contents c = Read(xml);
    EXPECT_EQ(c.Comment, "second");
    // Matched counts the recipe parameters found, 2, not the three elements that match a name.
    EXPECT_EQ(c.Matched, 2);
    ASSERT_EQ(c.Items.size(), 2u);
    EXPECT_EQ(c.Items[0].Fields.Value, 20); // the first element that matches
    EXPECT_EQ(c.Items[1].Fields.Value, 40);
    EXPECT_FALSE(RecipeFile::NeedsMissingWarning(c, *Drivers().CurrentRecipe));
}

TEST_F(RecipeFileReading, ChildrenAreTakenByPositionAndConverted) {
    // Wahr and vrai read as the true flag -1 and FALSE as 0. The value 13.5 gives 14, the limit
    // 99,5 gives 100, and the screen text " 13 " is kept untrimmed.
    const RecipeFile::Contents c = Read("<R>" +
                                        ParamXml("Setpoint", {{0, "7"},
                                                              {1, "Name 2"},
                                                              {2, "Wahr"},
                                                              {3, "FALSE"},
                                                              {4, "13.5"},
                                                              {5, " 13 "},
                                                              {6, "1"},
                                                              {7, "bar"},
                                                              {8, "vrai"},
                                                              {9, "SP"},
                                                              {10, "Cat"},
                                                              {11, "Mst"},
                                                              {12, "0"},
                                                              {13, "99,5"},
                                                              {14, "-5"},
                                                              {15, "h"},
                                                              {16, "hint"},
                                                              {17, "COMBO"},
                                                              {18, "garbage"}}) +
                                        "</R>");
    ASSERT_GE(c.Items.size(), 2u);
    const RecipeFile::FileFields& f = c.Items[1].Fields;
    // Aux_Temp has no element, so its item is Missing, which is why NeedsMissingWarning is true at
    // the end.
    EXPECT_EQ(c.Items[0].State, RecipeFile::ItemState::Missing);
    EXPECT_EQ(c.Items[1].State, RecipeFile::ItemState::Read);
    EXPECT_EQ(f.ParameterAddress, 7);
    EXPECT_EQ(f.ParameterName, "Name 2");
    EXPECT_EQ(f.Word, -1);
    EXPECT_EQ(f.ReadOnly, 0);
    EXPECT_EQ(f.Value, 14);
    EXPECT_EQ(f.ScreenText, " 13 ");
    EXPECT_EQ(f.DecimalPoint, -1);
    EXPECT_EQ(f.ParameterUnits, "bar");
    EXPECT_EQ(f.Volatile, -1);
    EXPECT_EQ(f.ASCIIIdent, "SP");
    EXPECT_EQ(f.ExpertCategory, "Cat");
    EXPECT_EQ(f.MasterCategory, "Mst");
    EXPECT_EQ(f.CommsCategory, 0);
    EXPECT_EQ(f.MaxValue, 100);
    EXPECT_EQ(f.MinValue, -5);
    EXPECT_EQ(f.HelpIndex, "h");
    EXPECT_EQ(f.ScreenHint, "hint");
    EXPECT_EQ(f.DisplayType, "COMBO");
    EXPECT_TRUE(RecipeFile::NeedsMissingWarning(c, *Drivers().CurrentRecipe));
}

TEST_F(RecipeFileReading, AnElementThatDoesNotReadFailsTheWholeRead) {
    // 3000000000 lies past int32 and 1,000,000 has group separators, so both break the
    // whole-number rules checked above. An empty text and yes are not boolean words.
    const std::pair<const char*, QString> cases[] = {
        {"17 children", ParamXml("Setpoint", {}, 17)},
        {"address no number", ParamXml("Setpoint", {{0, "x"}})},
        {"value out of range", ParamXml("Setpoint", {{4, "3000000000"}})},
        {"flag empty", ParamXml("Setpoint", {{2, ""}})},
        {"flag a word", ParamXml("Setpoint", {{12, "yes"}})},
        {"limit grouped", ParamXml("Setpoint", {{13, "1,000,000"}})},
    };
    for (const auto& [what, element] : cases)
        EXPECT_EQ(ErrorOf([&] { Read("<R>" + ParamXml("Aux_Temp") + element + "</R>"); }), Err::XmlError)
            << what;

    // A refused value is quoted cut to 80 characters.
    const QString longValue = QString(79, '7') + "x" + QString(5000, '8');
    const QString why = DescriptionOf([&] {
        Read("<R>" + ParamXml("Aux_Temp") + ParamXml("Setpoint", {{4, longValue}}) + "</R>");
    });
    EXPECT_TRUE(why.contains("\"" + longValue.left(80) + "...\"")) << why.toStdString();
    EXPECT_FALSE(why.contains('8')) << why.toStdString();
}

// The driver's address, word flag, read-only flag, communication category and limits stay; the
// parameters whose file differs in one of the first four are named (other limits in a file are
// usual: the rules set them from other values).
TEST_F(RecipeFileReading, ApplyKeepsIdentifiersAndTheDriversPlacementFlagsAndLimits) {
    clsRecipe& aux = Drivers().CurrentRecipe->Item(1);
    aux.ScreenNoEdit = -1;
    aux.Relavence = 0;
    d.Parameter("Flagged", 0);
    const RecipeFile::Contents c =
        Read("<R>" + ParamXml("AUX_TEMP", {{0, "101"}, {2, "-1"}, {4, "3"}, {13, "10"}, {14, "5"}}) +
             ParamXml("Setpoint", {{0, "555"}, {2, "0"}, {4, "4"}}) +
             ParamXml("Flagged", {{0, "103"}, {3, "-1"}, {4, "6"}, {12, "0"}}) + "</R>");
    QString units = "unchanged";
    // Setpoint's address 555 and word 0 differ from the driver's 102 and -1, and Flagged's
    // read-only -1 and comms 0 differ from 0 and -1, so both are named. Aux_Temp differs only in
    // its limits and is not.
    const QStringList kept = RecipeFile::Apply(c, *Drivers().CurrentRecipe, units);
    EXPECT_EQ(kept, QStringList({"Setpoint", "Flagged"}));
    EXPECT_EQ(aux.BaseParameterID, "Aux_Temp");
    EXPECT_EQ(aux.Value, 3);
    EXPECT_EQ(aux.MaxValue, 32767);
    EXPECT_EQ(aux.MinValue, -32768);
    // Relavence takes the file's -1, while ScreenNoEdit, which the file does not carry, keeps its
    // -1.
    EXPECT_EQ(aux.Relavence, -1);
    EXPECT_EQ(aux.ScreenNoEdit, -1);
    const clsRecipe& sp = Drivers().CurrentRecipe->Item(2);
    EXPECT_EQ(sp.ParameterAddress, 102);
    EXPECT_EQ(sp.Word, -1);
    EXPECT_EQ(sp.Value, 4);
    const clsRecipe& flagged = Drivers().CurrentRecipe->Item(3);
    EXPECT_EQ(flagged.ReadOnly, 0);
    EXPECT_EQ(flagged.CommsCategory, -1);
    EXPECT_EQ(flagged.Value, 6);
    // units stays as given because the recipe has no Engineering_units parameter.
    EXPECT_EQ(units, "unchanged");
}

TEST(RecipeFileEngineeringUnits, TheUnitsParameterAloneMayFailToRead) {
    RulesFixture d;
    d.Parameter("Engineering_units", 0).ScreenText = "driver text";
    d.Parameter("Setpoint", 1);
    QString units;
    // Read: its screen text becomes the units.
    RecipeFile::Contents c = RecipeFile::Read(
        ("<R>" + ParamXml("Engineering_units", {{5, "degC"}}) + "</R>").toUtf8(), *Drivers().CurrentRecipe);
    // This Apply also moves the parameter's Value from 0 to the file's 5, the value the failed
    // read below leaves in place.
    RecipeFile::Apply(c, *Drivers().CurrentRecipe, units);
    EXPECT_EQ(units, "degC");
    // Not readable: the others still read; its text and the units are emptied.
    c = RecipeFile::Read(
        ("<R>" + ParamXml("ENGINEERING_UNITS", {{4, "x"}}) + ParamXml("Setpoint", {{4, "9"}}) + "</R>")
            .toUtf8(),
        *Drivers().CurrentRecipe);
    ASSERT_FALSE(c.Items.empty());
    // The unreadable units element is marked Unreadable instead of throwing XmlError, and the read
    // as a whole succeeds.
    EXPECT_EQ(c.Items[0].State, RecipeFile::ItemState::Unreadable);
    // Matched still counts the unreadable element, so both parameters are counted.
    EXPECT_EQ(c.Matched, 2);
    RecipeFile::Apply(c, *Drivers().CurrentRecipe, units);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(1).ScreenText, "");
    EXPECT_EQ(Drivers().CurrentRecipe->Item(1).Value, 5); // keeps what it held
    EXPECT_EQ(units, "");
    EXPECT_EQ(Drivers().CurrentRecipe->Item(2).Value, 9);
}

TEST(RecipeFileMissing, OnlyOption5TypeMissingNeedsNoWarning) {
    // Option5_Type, in any case, is the one parameter that may be missing without a warning. Any
    // other missing parameter, such as B or the misspelt Option5_Typ, needs one.
    const std::pair<QStringList, bool> cases[] = {
        {{"A", "Option5_Type"}, false},
        {{"A", "OPTION5_TYPE", "option5_type"}, false},
        {{"A", "Option5_Type", "B"}, true},
        {{"A", "Option5_Typ"}, true},
        {{"A"}, false},
    };
    for (const auto& [ids, warn] : cases) {
        RulesFixture d;
        for (const QString& id : ids) d.Parameter(id);
        const RecipeFile::Contents c =
            RecipeFile::Read(("<R>" + ParamXml("A") + "</R>").toUtf8(), *Drivers().CurrentRecipe);
        EXPECT_EQ(RecipeFile::NeedsMissingWarning(c, *Drivers().CurrentRecipe), warn)
            << ids.join(",").toStdString();
    }
}

// The file's bytes and the document tree's bytes read back alike.
TEST(RecipeFileRoundTrip, BlankAndEscapedTextsReadBack) {
    RulesFixture d;
    clsRecipe& p = d.Parameter("P", -7);
    // Each of these texts is blank, holds a line break or markup characters, or lies beyond the
    // Basic Multilingual Plane. White-space handling, line-end normalization or escaping would
    // each change one of them.
    p.ParameterUnits = "   ";
    p.ScreenHint = "\t";
    p.ExpertCategory = QString(QChar(0x3000));
    p.ParameterName = "a\r\nb";
    p.HelpIndex = "x]]>y & <z>";
    p.ScreenText = QString::fromUtf8("\xF0\x9F\x98\x80 ok");
    const std::pair<const char*, QByteArray> written[] = {
        {"file", RecipeFile::FileBytes(*Drivers().CurrentRecipe, "", "R")},
        {"tree", RecipeFile::DocumentBytes(RecipeFile::BuildDocument(*Drivers().CurrentRecipe, "", "R"))},
    };
    for (const auto& [how, bytes] : written) {
        SCOPED_TRACE(how);
        const RecipeFile::Contents c = RecipeFile::Read(bytes, *Drivers().CurrentRecipe);
        ASSERT_FALSE(c.Items.empty());
        const RecipeFile::FileFields& f = c.Items[0].Fields;
        EXPECT_EQ(f.ParameterUnits, "   ");
        EXPECT_EQ(f.ScreenHint, "\t");
        EXPECT_EQ(f.ExpertCategory, QString(QChar(0x3000)));
        EXPECT_EQ(f.ParameterName, "a\r\nb");
        EXPECT_EQ(f.HelpIndex, "x]]>y & <z>");
        EXPECT_EQ(f.ScreenText, p.ScreenText);
        EXPECT_EQ(f.Value, -7);
    }
}

// Every text comes back from a file as it was written, white space of any kind and carriage
// returns included, through both reading passes: the one straight over the bytes and the full
// one (taken for a file that begins with a byte-order mark). Files of older versions read as
// they did.
TEST(RecipeFileRoundTrip, EveryTextReadsBackUnchangedThroughBothPasses) {
    const QString texts[] = {"",
                             " ",
                             "\t",
                             "\n",
                             QString(QChar(0x00A0)),
                             QString(QChar(0x3000)),
                             QString(QChar(0x2028)),
                             QString(QChar(0x0085)),
                             "\r",
                             "\r\r",
                             "\r\n",
                             " \r\n ",
                             QString(QChar(0x00A0)) + "\r" + QChar(0x3000),
                             "a\rb",
                             "  leading",
                             "trailing  ",
                             " \u00A0both\u00A0 ",
                             "x\r\n"};
    RulesFixture d;
    int n = 0;
    for (const QString& text : texts) {
        clsRecipe& p = d.Parameter(QStringLiteral("P%1").arg(n++), 1);
        p.ScreenText = text;
        p.ScreenHint = text;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("texts.xml");
    RecipeFile::Write(path, *Drivers().CurrentRecipe, "", "Recipe");
    const QString withMark = dir.filePath("marked.xml");
    // withMark holds the same bytes with EF BB BF in front, so every text is checked once per
    // pass.
    WriteAll(withMark, "\xEF\xBB\xBF" + ReadAll(path));

    for (const QString& file : {path, withMark}) {
        const RecipeFile::Contents c = RecipeFile::ReadFile(file, *Drivers().CurrentRecipe);
        // There is one item per parameter P0 to P17 in recipe order, so index i matches texts[i].
        ASSERT_EQ(c.Items.size(), std::size(texts));
        for (size_t i = 0; i < std::size(texts); ++i) {
            const RecipeFile::FileFields& f = c.Items[i].Fields;
            EXPECT_EQ(f.ScreenText, texts[i]) << file.toStdString() << " text " << i;
            EXPECT_EQ(f.ScreenHint, texts[i]) << file.toStdString() << " text " << i;
        }
    }

    // Older versions wrote white space alone as it stands or in one CDATA section.
    const auto screenText = [&](const QByteArray& written) {
        // ParamXml's default screen text 5 is replaced by the given bytes, giving a file in the
        // older form.
        QByteArray xml = "<R>" + ParamXml("P0").toUtf8() + "</R>";
        xml.replace("<ScreenText>5</ScreenText>", "<ScreenText>" + written + "</ScreenText>");
        QStringList read;
        for (const QByteArray& bytes : {xml, "\xEF\xBB\xBF" + xml})
            read << FirstOf(RecipeFile::Read(bytes, *Drivers().CurrentRecipe).Items, "the items read")
                        .Fields.ScreenText;
        return read;
    };
    // White space written bare, a no-break space or spaces and tabs, reads as empty, while a CDATA
    // section keeps it. Inside CDATA the CR LF comes back as a lone LF because XML parsers
    // normalize line ends.
    EXPECT_EQ(screenText("\xC2\xA0"), QStringList({"", ""}));
    EXPECT_EQ(screenText(" \t "), QStringList({"", ""}));
    EXPECT_EQ(screenText("<![CDATA[ \t ]]>"), QStringList({" \t ", " \t "}));
    EXPECT_EQ(screenText("<![CDATA[ \r\n ]]>"), QStringList({" \n ", " \n "}));
}

} // namespace
