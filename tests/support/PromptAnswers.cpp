/*
 * Stands in for the option-type prompt while the object lives. The constructor installs Ask
 * through SetOptionPrompt and keeps the prompt it replaced, and the destructor puts that prompt
 * back. Each call of Ask records the prompt's first line and takes the next queued answer.
 */
#include "support/PromptAnswers.h"

#include "comms/modAutoOptionDetect.h"
#include "state/Globals.h"

#include <gtest/gtest.h>

PromptAnswers::PromptAnswers() {
    m_previous = SetOptionPrompt([this] { Ask(); });
}

PromptAnswers::~PromptAnswers() {
    SetOptionPrompt(std::move(m_previous));
}

void PromptAnswers::Ask() {
    const QString key = QStringLiteral("AuO2");
    // The line is the parameter name, a space and the AuO2 text when the language table has that
    // text, else this fixed English sentence.
    const QString first = G.LanguageTexts.Contains(key)
                              ? G.AutoOptionParameterName + QLatin1Char(' ') + G.LanguageTexts.Item(key)
                              : QStringLiteral("Option Type not compatible with the instrument.");
    m_shown << first;
    if (m_answers.empty()) {
        ADD_FAILURE() << "a prompt nobody expected: " << first.toStdString();
        return; // as Esc
    }
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    switch (answer) {
    case Answer::Yes:
        G.AutoOptionYes = true;
        break;
    case Answer::No:
        G.AutoOptionNo = true;
        break;
    case Answer::YesToAll:
        G.AutoOptionYesToAll = true;
        break;
    case Answer::Escape:
    case Answer::CloseBox:
        break;
    }
}
