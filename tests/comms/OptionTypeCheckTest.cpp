// The option-type check before a send, against the simulated device: what it reads, when it
// asks, what each answer does, and that the recipe never changes.
#include "comms/modAutoOptionDetect.h"
#include "comms/modFile.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/KeyTexts.h"
#include "support/PromptAnswers.h"
#include "support/RulesFixture.h"

#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Answer = PromptAnswers::Answer;
using Fault = TestDevice::Fault;

// Fixture whose defaults agree: the device holds 2 at register 300 and 1 at 301, the same as the
// Input_Type and Output_Type items' values, and both identifiers are listed for the check. A test
// that changes nothing therefore sees the check pass without asking.
class OptionTypeCheck : public CommsLine {
protected:
    OptionTypeCheck() {
        AddKeyTexts({"AuO1", "AuO2", "AuO3", "AuO4", "AuO5", "HEAD14"});
        inputType.ParameterAddress = 300;
        inputType.ParameterName = QStringLiteral("Input Type");
        outputType.ParameterAddress = 301;
        outputType.ParameterName = QStringLiteral("Output Type");
        // Input_Type's value 2 is shown as TC and 3 as RTD, so a register of 3 differs from the
        // recipe's 2 by one known option.
        d.Option(QStringLiteral("Input_Type"), 2, QStringLiteral("TC"));
        d.Option(QStringLiteral("Input_Type"), 3, QStringLiteral("RTD"));
        inputType.ScreenText = QStringLiteral("TC");
        device.SetRegister(300, 2);
        device.SetRegister(301, 1);
        G.OptionDetectIDs[0] = QStringLiteral("INPUT_TYPE"); // letter case differs from the recipe's
        G.OptionDetectIDs[1] = QStringLiteral("Output_Type");
    }

    // The frame each read of the check is expected to be: unit 1, function 3, one register at the
    // given address.
    QByteArray Read(uint16_t address) const { return Request(1, 3, address, 1); }

    // The recipe's values and texts, to show that nothing changed.
    std::vector<std::pair<double, QString>> Recipe() const {
        std::vector<std::pair<double, QString>> r;
        for (const clsRecipe& item : *Drivers().CurrentRecipe) r.emplace_back(item.Value, item.ScreenText);
        return r;
    }

    // The rules fixture must be declared before the two references below, because their
    // initializers call d.Parameter and members are built in declaration order.
    RulesFixture d;
    clsRecipe& inputType = d.Parameter(QStringLiteral("Input_Type"), 2);
    clsRecipe& outputType = d.Parameter(QStringLiteral("Output_Type"), 1);
    PromptAnswers answers;
};

TEST_F(OptionTypeCheck, NoUsableEntriesPassAtOnceWithoutAnyExchange) {
    // Every entry is cleared first; the two set back match no recipe item, so the check has
    // nothing to read.
    G.OptionDetectIDs = {};
    G.OptionDetectIDs[0] = QStringLiteral("ab");
    G.OptionDetectIDs[3] = QStringLiteral("Xyz"); // names no recipe item
    EXPECT_TRUE(AutoOptionDetect());
    EXPECT_TRUE(device.Frames().empty());
}

TEST_F(OptionTypeCheck, AgreeingOptionTypesAreReadAndPassWithoutAPrompt) {
    EXPECT_TRUE(AutoOptionDetect());
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Read(300), Read(301)}));
    EXPECT_TRUE(answers.Shown().isEmpty());
}

TEST_F(OptionTypeCheck, EachAnswerToDifferingOptionTypes) {
    struct Case {
        std::vector<Answer> given;
        bool result;
        int reads;
        int prompts;
    };
    // Each case gives the queued answers, the result, and how many reads and prompts come before
    // the check ends. For example, {No} stops after the first read and prompt and returns false,
    // while YesToAll passes without reading Output Type.
    const Case cases[] = {
        {{Answer::Yes, Answer::Yes}, true, 2, 2},
        {{Answer::Yes, Answer::No}, false, 2, 2}, // No stops although the first was accepted
        {{Answer::No}, false, 1, 1},
        {{Answer::YesToAll}, true, 1, 1}, // nothing more is read
        {{Answer::Escape, Answer::Yes}, true, 2, 2},
        {{Answer::CloseBox, Answer::Yes}, true, 2, 2},
    };
    // Both registers now differ from the recipe's 2 and 1, so each item read brings a prompt.
    device.SetRegister(300, 3);
    device.SetRegister(301, 4);
    const auto before = Recipe();
    const std::vector<QByteArray> reads{Read(300), Read(301)};
    const QStringList prompts{"Input Type [AuO2]", "Output Type [AuO2]"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answers " << c.given.size() << " first " << int(c.given[0]));
        // Frames and queued answers are cleared, so each case is judged only on its own exchange.
        device.ClearFrames();
        answers.Clear();
        for (const Answer a : c.given) answers.Add(a);
        EXPECT_EQ(AutoOptionDetect(), c.result);
        EXPECT_EQ(device.Frames(), std::vector<QByteArray>(reads.begin(), reads.begin() + c.reads));
        EXPECT_EQ(answers.Shown(), prompts.mid(0, c.prompts));
        // No queued answer is left over: each answer given was used by a prompt.
        EXPECT_EQ(answers.Left(), 0u);
        EXPECT_EQ(Recipe(), before);
        // The answers leave no remembered choice behind that could change a later check.
        EXPECT_FALSE(G.AutoOptionNo);
        EXPECT_FALSE(G.AutoOptionYesToAll);
    }
}

TEST_F(OptionTypeCheck, ComparesTheRecipeValueAsAWholeNumberAndTheDeviceValueAsItWouldBeStored) {
    struct Case {
        double recipe;
        uint16_t device;
        const char* displayType;
        bool asks;
    };
    // The recipe value is rounded half to even (2.5 gives 2, 3.5 gives 4). TEXT takes 0xFFFF as
    // -1, and HEX takes it as 65535, so only -1 against HEX asks.
    const Case cases[] = {
        {2.5, 2, "TEXT", false},     {3.5, 4, "TEXT", false},       {2.5, 3, "TEXT", true},
        {-1, 0xFFFF, "TEXT", false}, {65535, 0xFFFF, "HEX", false}, {-1, 0xFFFF, "HEX", true},
    };
    // Only Input Type takes part here, so each case shows at most one prompt.
    G.OptionDetectIDs[1].clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recipe << " against " << c.device << " " << c.displayType);
        inputType.Value = c.recipe;
        inputType.DisplayType = QString::fromLatin1(c.displayType);
        device.SetRegister(300, c.device);
        answers.Clear();
        if (c.asks) answers.Add(Answer::Yes);
        EXPECT_TRUE(AutoOptionDetect());
        EXPECT_EQ(answers.Shown().size(), c.asks ? 1 : 0);
        EXPECT_EQ(inputType.Value, c.recipe);
    }
}

TEST_F(OptionTypeCheck, OnlyTheFirstItemWithTheIdentifierTakesPartAndOneNotTransferredIsNotRead) {
    // The second item has the same identifier in another letter case, and its register 302 holds 0
    // against its 9. It is not read, because only the first item counts.
    clsRecipe& second = d.Parameter(QStringLiteral("input_type"), 9);
    second.ParameterAddress = 302;
    device.SetRegister(302, 0);
    // Category 0 keeps Output Type out of transfers, so its differing register is never read.
    outputType.CommsCategory = 0;
    device.SetRegister(301, 4); // would differ
    EXPECT_TRUE(AutoOptionDetect());
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Read(300)});
    EXPECT_TRUE(answers.Shown().isEmpty());
}

TEST_F(OptionTypeCheck, AnOptionTypeWithoutAGoodReplyStopsTheCheckWithARedLine) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"exception", [&] { device.SetFault(300, Fault::Exception(2)); }},
        {"no port", [&] { NoPortAt(1); }},
    };
    const auto before = Recipe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared so that its last line belongs to this case.
        DiagnosticsLog()->clear();
        device.ClearFrames();
        c.spoil();
        EXPECT_FALSE(AutoOptionDetect());
        const std::vector<LogLine> lines = LogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(),
                  (LogLine{"<time>: Option Type Not Read From The Device : Input Type", LogColour::Red}));
        EXPECT_TRUE(answers.Shown().isEmpty());
        EXPECT_EQ(Recipe(), before);
        // Reading may end after one try or a second, but every frame is a read of 300.
        EXPECT_LE(device.Frames().size(), 2u); // Output Type is not read
        for (const QByteArray& f : device.Frames()) EXPECT_EQ(f, Read(300));
    }
}

TEST_F(OptionTypeCheck, AFailureInsideEndsTheCheckWithFalse) {
    // The value cannot become a whole number, so the check fails before putting any frame on the
    // line.
    inputType.Value = 1e12; // no 32-bit whole number
    EXPECT_FALSE(AutoOptionDetect());
    EXPECT_TRUE(device.Frames().empty());
}

} // namespace
