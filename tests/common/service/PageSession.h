// The seller's session the tests hand their workbench pages: one for the test
// program, as the shell has one for the client. Signing in and out go
// through it and keep the session file in step, as the sign-in page and the
// menu do.
#pragma once

#include "service/SignedInSession.h"

namespace Fixture {

inline SignedInSession *session()
{
    // Made on first use, after the test's folders are set; kept to the end.
    static SignedInSession *const one = new SignedInSession;
    return one;
}

inline void signIn(const QString &token = QStringLiteral("T"))
{
    session()->signIn(token, QStringLiteral("2099-01-01T00:00:00Z"));
}

inline void signOut()
{
    session()->signOut();
}

}
