#pragma once

namespace plexa
{

// Makes sure the X server knows the atoms of the window manager's close request
// before the framework opens its windows. The framework only looks them up if they
// exist, and on a server where no window manager ever ran they do not: its windows
// would then announce no close protocol and ignore every close request.
// The connection stays open until close(), so that the atoms outlive a server reset
// between the last client leaving and the framework connecting. Close it once the
// framework's own display is open: that connection keeps the server from resetting,
// and nothing is left to do at exit, when the framework's X11 library is gone.
class CloseRequestAtoms
{
public:
    CloseRequestAtoms();
    ~CloseRequestAtoms();

    CloseRequestAtoms (const CloseRequestAtoms&) = delete;
    CloseRequestAtoms& operator= (const CloseRequestAtoms&) = delete;

    void close();
    bool isOpen() const { return display != nullptr; }

private:
    void* display = nullptr;
};

} // namespace plexa
