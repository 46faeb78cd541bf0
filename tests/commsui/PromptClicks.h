#pragma once
// Answers the option-type prompt window frmAutoOption whenever it shows, from a queue, by
// clicking its buttons, and records what each prompt said (its first line). (The engines' tests
// answer the option-type check's prompt seam instead: support/PromptClicks.h.)

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

class QTimer;

class PromptClicks {
public:
    enum class Answer { Yes, No, YesToAll, Escape, CloseBox };

    PromptClicks();
    ~PromptClicks();
    PromptClicks(const PromptClicks&) = delete;
    PromptClicks& operator=(const PromptClicks&) = delete;

    void Add(Answer answer) { m_answers.push_back(answer); }
    // The first line of every prompt shown, in order.
    const QStringList& Shown() const { return m_shown; }
    // Answers not used yet.
    size_t Left() const { return m_answers.size(); }
    // Forgets the answers left and the prompts shown.
    void Clear() {
        m_answers.clear();
        m_shown.clear();
    }

private:
    void Poll();

    std::deque<Answer> m_answers;
    QStringList m_shown;
    std::unique_ptr<QTimer> m_timer;
};
