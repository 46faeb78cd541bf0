/*
 * Polls every 5 ms for a visible frmAutoOption prompt, records the text of its first message
 * label, then answers it with the next queued Answer by clicking the matching button, pressing
 * Escape or closing the window. A prompt shown with nothing queued fails the test and is dismissed
 * with Escape.
 */
#include "commsui/PromptClicks.h"

#include "commsui/frmAutoOption.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

PromptClicks::PromptClicks() : m_timer(std::make_unique<QTimer>()) {
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Poll(); });
    m_timer->start(5);
}

PromptClicks::~PromptClicks() = default;

void PromptClicks::Poll() {
    if (!frmAutoOption::IsLoaded()) return;
    frmAutoOption* prompt = frmAutoOption::Instance();
    if (!prompt->isVisible()) return;
    m_shown << prompt->lblMessage1->text();
    if (m_answers.empty()) {
        ADD_FAILURE() << "a prompt nobody expected: " << prompt->lblMessage1->text().toStdString();
        QTest::keyClick(prompt, Qt::Key_Escape);
        return;
    }
    const Answer answer = m_answers.front();
    // The answer leaves the queue before it is acted on, so a Poll run from within the click's
    // handling uses the next answer instead of this one again.
    m_answers.pop_front();
    switch (answer) {
    case Answer::Yes:
        QTest::mouseClick(prompt->cmdYes, Qt::LeftButton);
        break;
    case Answer::No:
        QTest::mouseClick(prompt->cmdNo, Qt::LeftButton);
        break;
    case Answer::YesToAll:
        QTest::mouseClick(prompt->cmdYesToAll, Qt::LeftButton);
        break;
    case Answer::Escape:
        QTest::keyClick(prompt, Qt::Key_Escape);
        break;
    case Answer::CloseBox:
        prompt->close();
        break;
    }
}
