// Platform-internal: real-time scheduling for the thread that flips the frames of a
// transfer. On a busy machine a thread of the ordinary policy can be kept off the processor
// for longer than a display frame, and a frame is dropped; under a real-time policy it is
// not. The thread sleeps between flips and spins for about a millisecond before each one,
// so it never holds a core for long.
#pragma once

namespace vornik::platform::internal {

enum class RealtimeGrant {
  None,         // neither route granted it (or the thread is real-time already): nothing changed
  Direct,       // the system allowed it: within RLIMIT_RTPRIO, or with CAP_SYS_NICE
  RealtimeKit,  // the desktop's RealtimeKit service granted it over the system bus
};

// Which routes a raise may take; tests pick one.
enum RealtimeRoutes : unsigned {
  kRealtimeDirect = 1,
  kRealtimeKit = 2,
  kRealtimeAnyRoute = kRealtimeDirect | kRealtimeKit,
};

// Raises the calling thread to a real-time policy at a modest priority, directly where the
// system allows it, else through RealtimeKit; falls back silently where neither grants it.
// Threads started afterwards do not inherit the policy. While it is held, a thread that runs
// for kRealtimeBudgetUs without sleeping is put back to its old policy at once (through
// RLIMIT_RTTIME and its signal, SIGXCPU, whose handler is installed for the time of the
// raise), so a long piece of work cannot starve a core or get the process killed by the
// limit that RealtimeKit requires. Every raise gets the whole budget, whatever the thread ran
// under an earlier one; it sleeps about 0.1 ms for that. One raise is held at a time: a
// raise while one is held changes nothing and returns the held grant.
RealtimeGrant RaiseThreadToRealtime(unsigned routes = kRealtimeAnyRoute);

// Puts the thread that raised back to the policy, priority and nice value it had before, and
// RLIMIT_RTTIME's soft limit and SIGXCPU's action back to what they were. Nothing happens
// when no raise is held. Call it on the thread that raised.
void DropThreadRealtime();

// What the raise that is held was granted by; None when none is held or it was put back.
RealtimeGrant HeldRealtime();

// Points the RealtimeKit route at the bus at `address` instead of the system bus (nullptr
// points it back) and forgets whether RealtimeKit was found absent.
void SetRealtimeKitBusForTesting(const char* address);

inline constexpr long kRealtimeBudgetUs = 100'000;
// The priority asked for: low among real-time threads (audio servers use more), above
// every thread of the ordinary policy.
inline constexpr int kRealtimePriority = 10;

}  // namespace vornik::platform::internal
