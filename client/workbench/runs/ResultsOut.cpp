/*
 * Each Waiting enters its test under a fresh id and erases it when destroyed; count() runs the
 * tests anew at every call.
 */
#include "workbench/runs/ResultsOut.h"

ResultsOut::Waiting::Waiting(ResultsOut &out, Counts counts) : m_out(out.m_out), m_id(++out.m_next)
{
    out.m_out->emplace(m_id, std::move(counts));
}

ResultsOut::Waiting::~Waiting()
{
    if (const std::shared_ptr<std::map<quint64, Counts>> out = m_out.lock())
        out->erase(m_id);
}

qsizetype ResultsOut::count() const
{
    qsizetype counted = 0;
    for (const auto &[id, counts] : *m_out)
        counted += counts() ? 1 : 0;
    return counted;
}
