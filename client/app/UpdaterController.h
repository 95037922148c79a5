#pragma once

// An application update framework's controller: started when it is created,
// it schedules its own checks and shows its own windows; the client only
// forwards the user's request to check now. Linux has no such framework, so
// the client runs its own check unless one is supplied.
class UpdaterController
{
public:
    virtual ~UpdaterController() = default;
    virtual void checkForUpdates() = 0;
};
