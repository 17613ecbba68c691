/* lumoq-pixel-watch: watches a rectangle of the X screen and says when it changes between
 * holding only the page's ground colour and holding anything else.
 *
 *   lumoq-pixel-watch <x> <y> <width> <height> <ground as rrggbb>
 *
 * Prints "ready" once it has read the rectangle, then a line "<time> ground" or "<time> marks"
 * at the start and at every change, where <time> is CLOCK_MONOTONIC in seconds (the clock of
 * Python's time.monotonic()). It reads the rectangle about every half millisecond and ends
 * when its standard input ends. The drop benchmark uses it to see the result drawn. */

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <malloc.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

enum { kPauseNanoseconds = 500000, kTolerance = 6 };

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int near(unsigned long pixel, unsigned long ground, int shift) {
  const int a = (int)((pixel >> shift) & 0xff);
  const int b = (int)((ground >> shift) & 0xff);
  return abs(a - b) <= kTolerance;
}

/* 1 when every pixel of the image is the ground colour (give or take kTolerance a channel). */
static int only_ground(XImage* image, unsigned long ground) {
  for (int y = 0; y < image->height; y++) {
    for (int x = 0; x < image->width; x++) {
      const unsigned long pixel = XGetPixel(image, x, y);
      if (!near(pixel, ground, 16) || !near(pixel, ground, 8) || !near(pixel, ground, 0)) {
        return 0;
      }
    }
  }
  return 1;
}

static int input_ended(void) {
  struct pollfd in = {.fd = 0, .events = POLLIN};
  if (poll(&in, 1, 0) <= 0) return 0;
  char buffer[256];
  return read(0, buffer, sizeof buffer) <= 0;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: lumoq-pixel-watch <x> <y> <width> <height> <rrggbb>\n");
    return 2;
  }
  const int x = atoi(argv[1]), y = atoi(argv[2]);
  const unsigned width = (unsigned)atoi(argv[3]), height = (unsigned)atoi(argv[4]);
  const unsigned long ground = strtoul(argv[5], NULL, 16);
  /* Every reading allocates its image afresh. Kept in the heap instead of going back to the
   * system after each reading, the images reuse the same pages; otherwise the watcher takes a
   * fresh page, and a page fault, for every 4 KiB of the band some two thousand times a second,
   * and on a virtual machine that slows the page faults of every other process, the measured
   * program's among them. */
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "lumoq-pixel-watch: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  int last = -1;
  while (!input_ended()) {
    XImage* image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
    if (image == NULL) {
      fprintf(stderr, "lumoq-pixel-watch: cannot read the screen\n");
      return 1;
    }
    const int state = only_ground(image, ground);
    XDestroyImage(image);
    if (last == -1) printf("ready\n");
    if (state != last) {
      printf("%.6f %s\n", now(), state ? "ground" : "marks");
      fflush(stdout);
      last = state;
    }
    const struct timespec pause = {0, kPauseNanoseconds};
    nanosleep(&pause, NULL);
  }
  XCloseDisplay(display);
  return 0;
}
