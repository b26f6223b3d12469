/*
 * A client that returns from main while a library thread still works for it, or that unlocks its
 * pid file from an exit handler, through the C interface alone. Usage:
 *   exiting_client saves       a library thread saves over and over; each save fails (the caller
 *                              puts a regular file where the user configuration directory goes)
 *   exiting_client reads_body  a library thread reads the notification message body over and
 *                              over; the caller writes a message file with a long body
 *   exiting_client launches    a library thread launches an application over and over, through a
 *                              runner that answers as the shell does for a missing program
 *   exiting_client unlocks     libhbd_unlock_single_application is an exit handler registered before
 *                              the first lock
 *   exiting_client reads_at_exit  main reads the last save error and the notification message body
 *                              (both long), and an exit handler reads them again on the same thread
 *   exiting_client reads_twice_at_exit  as reads_at_exit, but the save is made on a thread of its
 *                              own, and a second exit handler, registered before the library is
 *                              used, runs after everything of the library that exit destroys is gone
 *   exiting_client retries_grabber  the grabber client is enabled and no grabber listens, so its
 *                              thread retries over and over
 *   exiting_client reads_in_key_destructors  a thread that saved ends with a pthread key destructor
 *                              that asks for itself again in every round the process gives: it reads
 *                              the texts it was handed in the first round in every round and asks
 *                              for them anew in the last
 * The library is never terminated. Once main has returned and everything destroyed at exit is gone,
 * the last exit handler waits until the library's thread has gone round three more times, so that
 * it works on after the process's own state went. Exits 0 when everything held, else 1 with what
 * went wrong on standard error (or the sanitizer's report).
 */

/* the pthread and clock functions */
#define _POSIX_C_SOURCE 200809L

#include <libhbd.h>

#include <limits.h>
#include <pthread.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Defined in exiting_client_runner.cpp. */
void install_missing_program_runner(void);

static pthread_mutex_t rounds_mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t rounds_changed = PTHREAD_COND_INITIALIZER;
static unsigned long rounds = 0;
static void* handle = NULL;
static const char* mode = "";

static bool mode_is(const char* name) { return strcmp(mode, name) == 0; }

static void count_round(void) {
  pthread_mutex_lock(&rounds_mutex);
  ++rounds;
  pthread_cond_broadcast(&rounds_changed);
  pthread_mutex_unlock(&rounds_mutex);
}

/* Waits until at least `target` rounds were made; false after a generous deadline. */
static bool wait_for_rounds(unsigned long target) {
  struct timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += 60;
  bool reached = true;
  pthread_mutex_lock(&rounds_mutex);
  while (rounds < target && reached) {
    reached = pthread_cond_timedwait(&rounds_changed, &rounds_mutex, &deadline) == 0 || rounds >= target;
  }
  pthread_mutex_unlock(&rounds_mutex);
  return reached;
}

static unsigned long current_rounds(void) {
  pthread_mutex_lock(&rounds_mutex);
  const unsigned long value = rounds;
  pthread_mutex_unlock(&rounds_mutex);
  return value;
}

static void hold_exit(void) {
  const unsigned long seen = current_rounds();
  if (seen != 0 && !wait_for_rounds(seen + 3)) {
    fprintf(stderr, "exiting_client: the library's thread stopped at exit\n");
    _exit(1);
  }
}

/* Registered before anything of the library is made, so it runs after all of that is destroyed. */
__attribute__((constructor(101))) static void register_hold_exit(void) { atexit(hold_exit); }

/* Runs on the library's thread for as long as the process lives. */
static void work_forever(const char* file_path, void* context) {
  (void)file_path;
  (void)context;
  for (;;) {
    if (mode_is("saves")) {
      libhbd_core_configuration_save(handle);
    } else if (mode_is("reads_body")) {
      if (strlen(libhbd_get_notification_message_body()) < 64) {
        fprintf(stderr, "exiting_client: the notification message body is not the long one\n");
        _exit(1);
      }
    } else {
      libhbd_launch_menu();
    }
    count_round();
  }
}

/* The texts that the main thread was handed, read again: both are long ones. */
static bool long_texts_read(void) {
  if (strlen(libhbd_core_configuration_get_save_error_message()) < 64 ||
      strlen(libhbd_get_notification_message_body()) < 64) {
    fprintf(stderr, "exiting_client: a text read on the main thread is not the long one\n");
    return false;
  }
  return true;
}

static void read_texts_at_exit(void) {
  if (!long_texts_read()) {
    _exit(1);
  }
}

static void connect_failed(void) { count_round(); }

/* The main thread then reads the last save of the process, not a save of its own. */
static void* save_once(void* unused) {
  (void)unused;
  libhbd_core_configuration_save(handle);
  return NULL;
}

/* The thread sanitizer ends its own state of a thread at the start of the last round, ahead of the
 * client's keys, so under it the client's destructor stops a round earlier. */
#if defined(__SANITIZE_THREAD__)
#define LAST_ROUND (PTHREAD_DESTRUCTOR_ITERATIONS - 1)
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LAST_ROUND (PTHREAD_DESTRUCTOR_ITERATIONS - 1)
#endif
#endif
#ifndef LAST_ROUND
#define LAST_ROUND PTHREAD_DESTRUCTOR_ITERATIONS
#endif

struct ending_thread {
  pthread_key_t key;
  int round;
  const char* first_error;
  const char* first_body;
  char* expected_error;
  char* expected_body;
  bool held;
};

static bool texts_are(const struct ending_thread* thread, const char* error, const char* body) {
  return strcmp(error, thread->expected_error) == 0 && strcmp(body, thread->expected_body) == 0;
}

static void end_thread_round(void* value) {
  struct ending_thread* thread = value;
  ++thread->round;
  if (thread->round == 1) {
    thread->first_error = libhbd_core_configuration_get_save_error_message();
    thread->first_body = libhbd_get_notification_message_body();
  }
  thread->held = thread->held && texts_are(thread, thread->first_error, thread->first_body);
  if (thread->round < LAST_ROUND) {
    pthread_setspecific(thread->key, thread);
  } else {
    thread->held = thread->held && texts_are(thread, libhbd_core_configuration_get_save_error_message(),
                                             libhbd_get_notification_message_body());
  }
}

static char* copy_text(const char* text) {
  char* copy = malloc(strlen(text) + 1);
  if (copy != NULL) {
    strcpy(copy, text);
  }
  return copy;
}

static void* save_and_end_in_rounds(void* context) {
  struct ending_thread* thread = context;
  libhbd_core_configuration_save(handle);
  thread->expected_error = copy_text(libhbd_core_configuration_get_save_error_message());
  thread->expected_body = copy_text(libhbd_get_notification_message_body());
  thread->held = thread->expected_error != NULL && thread->expected_body != NULL &&
                 strlen(thread->expected_error) >= 64 && strlen(thread->expected_body) >= 64;
  pthread_setspecific(thread->key, thread);
  return NULL;
}

/* True when the ending thread read its texts unchanged in every round and was handed them anew in
 * the last. */
static bool texts_held_in_key_destructors(void) {
  struct ending_thread thread = {.held = false};
  pthread_t ending;
  if (pthread_key_create(&thread.key, end_thread_round) != 0 ||
      pthread_create(&ending, NULL, save_and_end_in_rounds, &thread) != 0 || pthread_join(ending, NULL) != 0) {
    fprintf(stderr, "exiting_client: cannot run a thread that ends in rounds\n");
    return false;
  }
  free(thread.expected_error);
  free(thread.expected_body);
  if (thread.round != LAST_ROUND || !thread.held) {
    fprintf(stderr, "exiting_client: the texts did not hold through the key destructors (%d rounds)\n", thread.round);
    return false;
  }
  return true;
}

static void keep_first(void* loaded, void* context) {
  void** kept = (void**)context;
  if (*kept == NULL) {
    *kept = loaded;
  } else {
    libhbd_core_configuration_terminate(&loaded);
  }
}

int main(int argc, char** argv) {
  mode = argc == 2 ? argv[1] : "";
  if (!mode_is("saves") && !mode_is("reads_body") && !mode_is("launches") && !mode_is("unlocks") &&
      !mode_is("reads_at_exit") && !mode_is("reads_twice_at_exit") && !mode_is("retries_grabber") &&
      !mode_is("reads_in_key_destructors")) {
    fprintf(stderr, "usage: exiting_client saves | reads_body | launches | unlocks | reads_at_exit | "
                    "reads_twice_at_exit | retries_grabber | reads_in_key_destructors\n");
    return 1;
  }
  const bool reads_at_exit = mode_is("reads_at_exit") || mode_is("reads_twice_at_exit");
  if (mode_is("reads_twice_at_exit")) {
    atexit(read_texts_at_exit);
  }
  libhbd_set_logging_level_off();

  if (mode_is("unlocks")) {
    atexit(libhbd_unlock_single_application);
    if (!libhbd_lock_single_application_with_user_pid_file("exiting_client.pid")) {
      fprintf(stderr, "exiting_client: cannot lock the pid file\n");
      return 1;
    }
    return 0;
  }

  libhbd_initialize();
  if (mode_is("retries_grabber")) {
    libhbd_enable_grabber_client(NULL, connect_failed, NULL);
    if (!wait_for_rounds(1)) {
      fprintf(stderr, "exiting_client: the grabber client never failed to connect\n");
      return 1;
    }
    return 0;
  }
  if (mode_is("saves") || reads_at_exit || mode_is("reads_in_key_destructors")) {
    libhbd_enable_configuration_monitor(keep_first, &handle);
    libhbd_disable_configuration_monitor();
    if (mode_is("reads_in_key_destructors")) {
      return texts_held_in_key_destructors() ? 0 : 1;
    }
    if (mode_is("reads_twice_at_exit")) {
      pthread_t saver;
      if (pthread_create(&saver, NULL, save_once, NULL) != 0 || pthread_join(saver, NULL) != 0) {
        fprintf(stderr, "exiting_client: cannot save on another thread\n");
        return 1;
      }
    } else {
      libhbd_core_configuration_save(handle);
    }
    if (handle == NULL || strlen(libhbd_core_configuration_get_save_error_message()) < 64) {
      fprintf(stderr, "exiting_client: the save did not fail with a long error\n");
      return 1;
    }
  } else if (mode_is("launches")) {
    install_missing_program_runner();
  }
  if (reads_at_exit) {
    if (!long_texts_read()) {
      return 1;
    }
    atexit(read_texts_at_exit);
    return 0;
  }

  libhbd_enable_observer_state_json_file_monitor(work_forever, NULL);
  if (!wait_for_rounds(1)) {
    fprintf(stderr, "exiting_client: the library's thread never started\n");
    return 1;
  }
  return 0;
}
