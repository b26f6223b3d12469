// A sound library in place of libcanberra whose sounds wait while a test holds them, and which
// counts the sounds waiting and
// played.
#include <canberra.h>

#include <pthread.h>
#include <stdarg.h>

// Guards held, waiting and played; `changed` wakes blocked players when the hold changes.
static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static int held;
static int waiting;
static int played;
// Its address serves as the handle of every context; the value is never read.
static int context;

// Zero broadcasts so every blocked play returns; nonzero makes later plays block.
void held_canberra_hold(int hold) {
  pthread_mutex_lock(&mutex);
  held = hold;
  pthread_cond_broadcast(&changed);
  pthread_mutex_unlock(&mutex);
}

int held_canberra_waiting(void) {
  pthread_mutex_lock(&mutex);
  const int result = waiting;
  pthread_mutex_unlock(&mutex);
  return result;
}

int held_canberra_played(void) {
  pthread_mutex_lock(&mutex);
  const int result = played;
  pthread_mutex_unlock(&mutex);
  return result;
}

int ca_context_create(ca_context** c) {
  *c = (ca_context*)&context;
  return CA_SUCCESS;
}

int ca_context_change_props(ca_context* c, ...) {
  (void)c;
  return CA_SUCCESS;
}

int ca_context_open(ca_context* c) {
  (void)c;
  return CA_SUCCESS;
}

// Counts itself waiting before blocking, so while held a test sees waiting 1 and played 0; after
// release, waiting 0 and played 1. The loop waits again after spurious wakeups.
int ca_context_play(ca_context* c, uint32_t id, ...) {
  (void)c;
  (void)id;
  pthread_mutex_lock(&mutex);
  ++waiting;
  while (held) {
    pthread_cond_wait(&changed, &mutex);
  }
  --waiting;
  ++played;
  pthread_mutex_unlock(&mutex);
  return CA_SUCCESS;
}

int ca_context_destroy(ca_context* c) {
  (void)c;
  return CA_SUCCESS;
}
