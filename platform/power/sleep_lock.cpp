/*
 * Takes a logind lock that blocks sleep and idle while its descriptor is open, and gives it up by
 * closing that descriptor. takeSleepLock returns -1 when it gets no lock, and releaseSleepLock
 * ignores that value, so a caller can store the result and pass it back unchecked.
 */
#include "power/sleep_lock.h"

#include "power/bus_link.h"

#include <fcntl.h>
#include <unistd.h>

int takeSleepLock(const char* who, const char* why) {
    DBusConnection* connection = busConnection(MessageBus::System);
    if (!connection || !dbus_connection_can_send_type(connection, DBUS_TYPE_UNIX_FD))
        return -1;
    DBusMessage* call =
        dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "Inhibit");
    const char* what = "sleep:idle";
    const char* mode = "block";
    if (!call || !dbus_message_append_args(call, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who,
                                           DBUS_TYPE_STRING, &why, DBUS_TYPE_STRING, &mode,
                                           DBUS_TYPE_INVALID)) {
        if (call)
            dbus_message_unref(call);
        return -1;
    }
    DBusMessage* reply = callWithShortTimeout(connection, call);
    if (!reply)
        return -1;
    int lock = -1;
    if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_UNIX_FD, &lock, DBUS_TYPE_INVALID))
        lock = -1;
    // Dropping the reply does not close the lock: libdbus gave out a duplicate.
    dbus_message_unref(reply);
    // Programs we start must not keep the lock alive after us.
    if (lock >= 0)
        fcntl(lock, F_SETFD, fcntl(lock, F_GETFD) | FD_CLOEXEC);
    return lock;
}

void releaseSleepLock(int& lock) {
    if (lock < 0)
        return;
    close(lock);
    // Marks the lock as released, which makes a second call harmless.
    lock = -1;
}
