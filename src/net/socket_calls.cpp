/*
 * Holds one process-wide override of the socket calls; each scope puts back the one before it on
 * destruction, so scopes must end in reverse order.
 */
#include "net/socket_calls.h"

namespace net {

namespace {

SocketCalls* g_override = nullptr;

}  // namespace

SocketCalls& CurrentSocketCalls() { return g_override != nullptr ? *g_override : SystemSocketCalls(); }

ScopedSocketCalls::ScopedSocketCalls(SocketCalls& calls) : previous_(g_override) { g_override = &calls; }

ScopedSocketCalls::~ScopedSocketCalls() { g_override = previous_; }

}  // namespace net
