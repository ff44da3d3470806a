/* The floor: the least a run can cost. It makes the route list that tarnvel
 * makes from the same configuration and nodelist, with exactly the system
 * calls that behaviour demands and nothing more:
 *
 *   - the configuration and the nodelist read with read() in 512-byte blocks;
 *   - the old route list deleted once at the start;
 *   - per route line: open, fstat, pread of at most the last 128 bytes (only
 *     when the file is not empty), close; open, lseek, write, close.
 *
 *   floor CONFIG NODELIST ROUTELIST
 *
 * Only line 3 of the configuration (the route suffix) is used; the nodelist
 * and the route list are named on the command line as host paths, so the
 * floor does no DOS name handling at all. Failures print a message and end
 * with status 255, as tarnvel does. */

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 512, kMaxLine = 32766, kMaxText = 32767, kMarkWindow = 128 };
enum { kCr = '\r', kLf = '\n', kEndOfData = 0x1A };

static void Fail(const char* what, const char* name) {
  fprintf(stderr, "floor: %s: %s\n", what, name);
  exit(255);
}

/* A file read line by line with the program's line rules: CR ends a line
 * (an LF right after it is part of the line end), LF alone is data, a CR
 * right after an LF of the same line is data, NUL is dropped, 0x1A ends the
 * data. */
struct Reader {
  int fd;
  const char* name;
  unsigned char block[kBlock];
  size_t at, filled;
  int ended;
};

static void OpenReader(struct Reader* r, const char* name) {
  r->fd = open(name, O_RDONLY);
  if (r->fd < 0) Fail(strerror(errno), name);
  r->name = name;
  r->at = r->filled = 0;
  r->ended = 0;
}

/* Makes sure a byte is in the block unless the data has ended. */
static int Fill(struct Reader* r) {
  if (r->ended) return 0;
  if (r->at < r->filled) return 1;
  ssize_t got = read(r->fd, r->block, kBlock);
  if (got < 0) Fail(strerror(errno), r->name);
  r->at = 0;
  r->filled = (size_t)got;
  if (got == 0) r->ended = 1;
  return got > 0;
}

static int AtEnd(struct Reader* r) {
  if (!Fill(r)) return 1;
  if (r->block[r->at] == kEndOfData) r->ended = 1;
  return r->ended;
}

/* Reads the next line into line (at least kMaxLine + 1 bytes) and gives its
 * length. Plain bytes are copied a run at a time; only CR, NUL and 0x1A stop
 * the run. */
static size_t ReadLine(struct Reader* r, char* line) {
  size_t length = 0;
  int after_lf = 0; /* the last byte taken for this line was an LF */
  while (Fill(r)) {
    const unsigned char* p = r->block + r->at;
    const unsigned char* end = r->block + r->filled;
    const unsigned char* run = p;
    while (p < end && *p != kCr && *p != 0 && *p != kEndOfData) ++p;
    size_t n = (size_t)(p - run);
    if (n > 0) {
      if (length + n > kMaxLine) Fail("line too long", r->name);
      memcpy(line + length, run, n);
      length += n;
      after_lf = run[n - 1] == kLf;
    }
    r->at += n;
    if (p == end) continue;
    if (*p == kEndOfData) {
      r->ended = 1;
      break;
    }
    r->at++;
    if (*p == 0) {
      after_lf = 0;
      continue;
    }
    if (after_lf) { /* CR right after LF: data */
      if (length + 1 > kMaxLine) Fail("line too long", r->name);
      line[length++] = kCr;
      after_lf = 0;
      continue;
    }
    if (Fill(r) && r->block[r->at] == kLf) r->at++;
    break;
  }
  return length;
}

static void CloseReader(struct Reader* r) {
  if (close(r->fd) != 0) Fail(strerror(errno), r->name);
}

/* Code page 850 capitals: a..z and 32 accented small letters. */
static unsigned char capital[256];

static void MakeCapitals(void) {
  static const unsigned char kAccented[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
      {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
      {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
      {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
      {0xE7, 0xE8}, {0xEC, 0xED}};
  for (int c = 0; c < 256; ++c) capital[c] = (unsigned char)c;
  for (int c = 'a'; c <= 'z'; ++c) capital[c] = (unsigned char)(c - 'a' + 'A');
  for (size_t i = 0; i < sizeof(kAccented) / sizeof(kAccented[0]); ++i)
    capital[kAccented[i][0]] = kAccented[i][1];
}

static void Capitalise(char* to, const char* from, size_t n) {
  for (size_t i = 0; i < n; ++i) to[i] = (char)capital[(unsigned char)from[i]];
}

/* Normalise without copying: the line without its leading and trailing
 * blanks, as [*start, *end). Capitals are made only where they are looked
 * at, which gives the same bytes as capitalising the whole line first. */
static void Trim(const char* line, size_t length, const char** start, const char** end) {
  const char* s = line;
  const char* e = line + length;
  while (s < e && *s == ' ') ++s;
  while (e > s && e[-1] == ' ') --e;
  *start = s;
  *end = e;
}

static int HeadHas(const char* head, size_t n, const char* keyword) {
  for (size_t i = 0; i + 5 <= n; ++i)
    if (memcmp(head + i, keyword, 5) == 0) return 1;
  return 0;
}

/* The field from column 6 up to the first comma at or after it; the rest of
 * the line when there is none. A comma at column 6 keeps the old value. */
static void TakeField(const char* start, const char* end, char* target, size_t* target_length) {
  const char* field = start + 5;
  if (field >= end) {
    *target_length = 0;
    return;
  }
  const char* comma = memchr(field, ',', (size_t)(end - field));
  if (comma == field) return;
  size_t n = (size_t)((comma ? comma : end) - field);
  Capitalise(target, field, n);
  *target_length = n;
}

static const char* route_list;

/* Where the next line goes: the first 0x1A in the last 128 bytes, else the
 * end. */
static off_t AppendPosition(void) {
  int fd = open(route_list, O_RDWR | O_CREAT, 0666);
  if (fd < 0) Fail(strerror(errno), route_list);
  struct stat st;
  if (fstat(fd, &st) != 0) Fail(strerror(errno), route_list);
  off_t position = st.st_size;
  if (st.st_size > 0) {
    unsigned char tail[kMarkWindow];
    off_t from = st.st_size > kMarkWindow ? st.st_size - kMarkWindow : 0;
    ssize_t got = pread(fd, tail, (size_t)(st.st_size - from), from);
    if (got < 0) Fail(strerror(errno), route_list);
    const unsigned char* mark = memchr(tail, kEndOfData, (size_t)got);
    if (mark) position = from + (mark - tail);
  }
  if (close(fd) != 0) Fail(strerror(errno), route_list);
  return position;
}

static void AppendRouteLine(const char* bytes, size_t length) {
  off_t position = AppendPosition();
  int fd = open(route_list, O_RDWR | O_CREAT, 0666);
  if (fd < 0) Fail(strerror(errno), route_list);
  if (lseek(fd, position, SEEK_SET) < 0) Fail(strerror(errno), route_list);
  ssize_t written = write(fd, bytes, length);
  if (written < 0 || (size_t)written != length) Fail("disk full", route_list);
  if (close(fd) != 0) Fail(strerror(errno), route_list);
}

static char line[kMaxLine + 1];
static char zone[kMaxLine], net[kMaxLine], suffix[kMaxLine];
static size_t zone_length, net_length, suffix_length;
static char route[2 * kMaxLine + 8];

static void ReadSuffix(const char* config) {
  struct Reader r;
  OpenReader(&r, config);
  for (int n = 1; n <= 4; ++n) {
    if (AtEnd(&r)) Fail("input past end of file", config);
    size_t length = ReadLine(&r, line);
    if (n == 3) {
      const char *start, *end;
      Trim(line, length, &start, &end);
      suffix_length = (size_t)(end - start);
      Capitalise(suffix, start, suffix_length);
    }
  }
  CloseReader(&r);
}

static void AppendCurrent(void) {
  size_t length = 0;
  route[length++] = '#';
  memcpy(route + length, zone, zone_length);
  length += zone_length;
  route[length++] = ':';
  memcpy(route + length, net, net_length);
  length += net_length;
  route[length++] = '/';
  memcpy(route + length, suffix, suffix_length);
  length += suffix_length;
  route[length++] = kCr;
  route[length++] = kLf;
  if (length > kMaxText) Fail("illegal function call", route_list);
  AppendRouteLine(route, length);
}

/* The progress lines that a run with standard output redirected writes: one
 * write for each zone and host line, as the behaviour demands. */
static char progress[2 * kMaxLine + 64];

static void ShowProgress(const char* label, const char* value, size_t value_length,
                         const char* tail, int blanks) {
  size_t length = strlen(label);
  memcpy(progress, label, length);
  if (blanks) {
    memset(progress + length, ' ', 24);
    length += 24;
    progress[length++] = kCr;
    progress[length++] = kLf;
  }
  memcpy(progress + length, value, value_length);
  length += value_length;
  memcpy(progress + length, tail, strlen(tail));
  length += strlen(tail);
  if (write(1, progress, length) < 0) return;
}

static void ShowZone(void) { ShowProgress("Found Zone : \r\n", zone, zone_length, ":\r\n", 0); }

static void ShowHost(void) {
  char value[2 * kMaxLine + 2];
  memcpy(value, zone, zone_length);
  value[zone_length] = ':';
  memcpy(value + zone_length + 1, net, net_length);
  ShowProgress("Found Host : \r\n", value, zone_length + 1 + net_length, "\\\r\n", 1);
}

static void Scan(const char* nodelist) {
  struct Reader r;
  OpenReader(&r, nodelist);
  while (!AtEnd(&r)) {
    size_t length = ReadLine(&r, line);
    const char *start, *end;
    Trim(line, length, &start, &end);
    char head[9];
    size_t head_length = (size_t)(end - start) < 9 ? (size_t)(end - start) : 9;
    Capitalise(head, start, head_length);
    if (HeadHas(head, head_length, "ZONE,")) {
      TakeField(start, end, zone, &zone_length);
      ShowZone();
    }
    if (HeadHas(head, head_length, "HOST,")) {
      TakeField(start, end, net, &net_length);
      ShowHost();
      AppendCurrent();
    }
  }
  CloseReader(&r);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: floor CONFIG NODELIST ROUTELIST\n");
    return 2;
  }
  MakeCapitals();
  ReadSuffix(argv[1]);
  route_list = argv[3];
  if (unlink(route_list) != 0 && errno != ENOENT) Fail(strerror(errno), route_list);
  Scan(argv[2]);
  return 0;
}
