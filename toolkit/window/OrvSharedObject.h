#pragma once
// The toolkit's process-wide objects (the mouse, the keyboard focus) live from their first user
// to their last: the first acquire makes the object, the last release deletes it. Users hold
// the UI lock.

// make() answers the new object or null; false, counting no user, when it gave null.
template <class T, class Make>
bool OrvAcquireShared(T*& object, int& users, Make make)
{
    if (object == nullptr)
    {
        object = make();
        if (object == nullptr)
            return false;
    }
    ++users;
    return true;
}

// A release without a user does nothing.
template <class T>
void OrvReleaseShared(T*& object, int& users)
{
    if (users <= 0)
        return;
    if (--users == 0)
    {
        delete object;
        object = nullptr;
    }
}
