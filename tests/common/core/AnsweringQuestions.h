// Questions for tests: every question is answered with `goOn` and noted, in
// place of the question box. Installs itself while it lives.
#pragma once

#include "core/Questions.h"

#include <QList>

class AnsweringQuestions final : public Questions
{
public:
    explicit AnsweringQuestions(bool goOn) : goOn(goOn) { Questions::setCurrent(this); }
    ~AnsweringQuestions() override { Questions::setCurrent(nullptr); }

    // The answer the next questions get.
    bool goOn;
    QList<Request> asked;

    bool ask(const Request &request) override
    {
        asked << request;
        return goOn;
    }
};
