#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

// The results a tool's runs are waiting for, paid for or about to be, so
// that the page can name those a collection would leave no place before it
// asks the seller to go on. A run notes each one with a Waiting for as long
// as its request is out, with a test of its own (does the result still have
// its place?); a tool counts the results out that pass it.
//
// A Waiting lives in a run's coroutine, which may end after the tool has
// gone (a reply that comes after the page closed): it then does nothing.
class ResultsOut
{
public:
    using Counts = std::function<bool()>;

    class Waiting
    {
    public:
        Waiting(ResultsOut &out, Counts counts);
        ~Waiting();
        Waiting(const Waiting &) = delete;
        Waiting &operator=(const Waiting &) = delete;

    private:
        std::weak_ptr<std::map<quint64, Counts>> m_out;
        quint64 m_id = 0;
    };

    // How many results are out whose test holds now.
    qsizetype count() const;

private:
    std::shared_ptr<std::map<quint64, Counts>> m_out = std::make_shared<std::map<quint64, Counts>>();
    quint64 m_next = 0;
};
