#pragma once

// Test steps that run in a forked child of the test process: as another user,
// without root's right to ignore file permissions, under limits of its own.

#include <functional>
#include <grp.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace plexa::test
{

// Runs the function in a forked child and gives its exit code (-1 when it did not exit).
inline int inChild (const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit (body());

    int status = 0;
    if (pid < 0 || waitpid (pid, &status, 0) != pid || ! WIFEXITED (status))
        return -1;
    return WEXITSTATUS (status);
}

// Permissions hold for this process as for anyone: root loses its right to
// ignore them (only ever called in a child).
inline void obeyFilePermissions()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (syscall (SYS_capget, &header, data) != 0)
        return;
    for (const int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
        for (auto* set : { &data[0].effective, &data[0].permitted, &data[0].inheritable })
            *set &= ~(1u << cap);
    syscall (SYS_capset, &header, data);
}

// Becomes the user uid with the primary group gid and the further groups, and
// so loses every right of root (only ever called in a child, by root). No
// account needs to exist for them.
inline bool becomeUser (uid_t uid, gid_t gid, const std::vector<gid_t>& groups)
{
    return ::setgroups (groups.size(), groups.data()) == 0 && ::setresgid (gid, gid, gid) == 0
           && ::setresuid (uid, uid, uid) == 0 && ::geteuid() == uid;
}

} // namespace plexa::test
