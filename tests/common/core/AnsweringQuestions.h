// Questions for tests: every question is answered with `goOn` and noted, in
// place of the question box. Installs itself while it lives.
#pragma once

#include "core/Questions.h"

#include <QList>

#include <functional>
#include <utility>

class AnsweringQuestions final : public Questions
{
public:
    explicit AnsweringQuestions(bool goOn) : goOn(goOn) { Questions::setCurrent(this); }
    ~AnsweringQuestions() override { Questions::setCurrent(nullptr); }

    // The answer the next questions get.
    bool goOn;
    QList<Request> asked;
    // Runs once, while the next question is asked, as the event loop runs
    // while a question box is open: what the client does meanwhile, or what a
    // test holds from the question on.
    std::function<void()> meanwhile;

    bool ask(const Request &request) override
    {
        asked << request;
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        return goOn;
    }
};
