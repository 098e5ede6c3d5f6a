// Root passes every permission check. To meet a real refusal, root acts as "nobody" (user and
// group) while an AsOtherUser lives; any other user is refused by the permissions alone.
#pragma once

#include <unistd.h>

class AsOtherUser
{
public:
    AsOtherUser()
    {
        if (geteuid() == 0)
            active_ = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~AsOtherUser()
    {
        if (active_) {
            (void)seteuid(0);
            (void)setegid(0);
        }
    }
    AsOtherUser(const AsOtherUser &) = delete;
    AsOtherUser &operator=(const AsOtherUser &) = delete;

private:
    bool active_ = false;
};
