// Raw key events of XInput 2, asked for on the root window over Qt's own X connection and read
// in Qt's event stream: the X server sends them for every key, whichever window has the focus,
// and only while a key moves.
#include "platform/CtrlShiftWatch.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <algorithm>
#include <memory>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

xcb_connection_t *qtConnection()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

bool contains(const std::vector<unsigned> &keys, unsigned code)
{
    return std::find(keys.begin(), keys.end(), code) != keys.end();
}

} // namespace

CtrlShiftWatch::CtrlShiftWatch(QObject *parent) : QObject(parent) { }

CtrlShiftWatch::~CtrlShiftWatch()
{
    Stop();
}

bool CtrlShiftWatch::Start()
{
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return false;
    const xcb_query_extension_reply_t *input = xcb_get_extension_data(connection, &xcb_input_id);
    if (!input || !input->present)
        return false;
    opcode_ = input->major_opcode;

    // The keys that make Ctrl and Shift on this keyboard, as the server maps them now.
    const std::unique_ptr<xcb_get_modifier_mapping_reply_t, FreeReply> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!mapping)
        return false;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    const auto keysOf = [&](int modifierIndex) {
        std::vector<unsigned> keys;
        for (int i = 0; i < perModifier; ++i)
            if (const xcb_keycode_t code = codes[modifierIndex * perModifier + i])
                keys.push_back(code);
        return keys;
    };
    shiftKeys_ = keysOf(XCB_MAP_INDEX_SHIFT);
    controlKeys_ = keysOf(XCB_MAP_INDEX_CONTROL);

    if (!watching_) {
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
        if (!select(true)) {
            QAbstractEventDispatcher::instance()->removeNativeEventFilter(this);
            return false;
        }
        watching_ = true;
    }
    // Asked after the selection: a key that moves in between is both in the state and in an
    // event, which the hold counts once.
    const bool wasHeld = hold_.Held();
    const Qt::KeyboardModifiers down = QGuiApplication::queryKeyboardModifiers();
    hold_.Start(down.testFlag(Qt::ControlModifier), down.testFlag(Qt::ShiftModifier));
    if (hold_.Held() != wasHeld)
        emit Changed(hold_.Held());
    return true;
}

void CtrlShiftWatch::Stop()
{
    if (!watching_)
        return;
    watching_ = false;
    select(false);
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
    const bool wasHeld = hold_.Held();
    hold_.Start(false, false);
    if (wasHeld)
        emit Changed(false);
}

bool CtrlShiftWatch::select(bool on)
{
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    // All devices: a master keyboard reports raw keys only in turns with the slave that
    // moved last, while each slave reports every key of its own. The selection for all devices
    // on the root window is one per client, and Qt's connection already holds one there for
    // the devices' own state: its bits stay in.
    constexpr uint32_t QtsOwn = XCB_INPUT_XI_EVENT_MASK_HIERARCHY
        | XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED | XCB_INPUT_XI_EVENT_MASK_PROPERTY;
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask {};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL;
    mask.head.mask_len = 1;
    mask.bits = QtsOwn
        | (on ? XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
              : 0);
    const xcb_void_cookie_t cookie
        = xcb_input_xi_select_events_checked(connection, screen->root, 1, &mask.head);
    const std::unique_ptr<xcb_generic_error_t, FreeReply> error(
        xcb_request_check(connection, cookie));
    return !error;
}

bool CtrlShiftWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
        return false;
    const auto *generic = static_cast<const xcb_ge_generic_event_t *>(message);
    if (generic->extension != opcode_
        || (generic->event_type != XCB_INPUT_RAW_KEY_PRESS
            && generic->event_type != XCB_INPUT_RAW_KEY_RELEASE))
        return false;
    const auto *key = static_cast<const xcb_input_raw_key_press_event_t *>(message);
    const bool press = generic->event_type == XCB_INPUT_RAW_KEY_PRESS;
    const bool wasHeld = hold_.Held();
    for (const auto &[keys, kind] : { std::pair { &controlKeys_, CtrlShiftHold::Key::Control },
                                      std::pair { &shiftKeys_, CtrlShiftHold::Key::Shift } }) {
        if (!contains(*keys, key->detail))
            continue;
        if (press)
            hold_.Press(kind, key->detail);
        else
            hold_.Release(kind, key->detail);
    }
    if (hold_.Held() != wasHeld)
        emit Changed(hold_.Held());
    // Qt asked for no raw events and has nothing to do with them.
    return true;
}
