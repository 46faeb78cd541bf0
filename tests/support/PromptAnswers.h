#pragma once
// Answers the option-type check's prompt (SetOptionPrompt) while it lives, from a queue, as the
// prompt window would: Yes, No and Yes To All set their flags, Esc and the close box none. Records
// what each prompt said (its first line, as the window shows it).

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class PromptAnswers {
public:
    enum class Answer { Yes, No, YesToAll, Escape, CloseBox };

    PromptAnswers();
    ~PromptAnswers();
    PromptAnswers(const PromptAnswers&) = delete;
    PromptAnswers& operator=(const PromptAnswers&) = delete;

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
    void Ask();

    std::deque<Answer> m_answers;
    QStringList m_shown;
    std::function<void()> m_previous;
};
