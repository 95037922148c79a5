/*
 * Owns the tools as a child object and turns their signals into state a test can read later.
 */
#include "ToolFixture.h"

ToolFixture::ToolFixture(SignedInSession *session, QObject *parent)
    : QObject(parent)
    , m_tools(new WorkbenchTools(session, this))
{
    connect(m_tools, &WorkbenchTools::toast, this, &ToolFixture::setToast);
    connect(m_tools, &WorkbenchTools::draftChanged, this, [this] { ++m_draftChanges; });
}

ToolFixture::~ToolFixture() = default;

void ToolFixture::setToast(QString text)
{
    m_toast = std::move(text);
    // Emitted even when the text is unchanged, so a repeated toast still notifies.
    emit toastChanged();
}
