/* The fleet's floor: the least a check of a fleet's log does, to show
 * what the log's size and its messages cost before any of the check's own
 * work. On two threads, like the check, it reads the log in chunks, counts
 * their line ends, finds each message's end ("Facility=0"), takes the
 * sender's name and severity and nothing else (no stamp, no classification,
 * no filing kept), and tallies each name's severities in a hash table;
 * then it looks up each name of the expect list and prints a line for it
 * and the check's last line. It reads the benchmark's logs, whose names
 * are short and listed once, in the letter case the log has: not every log.
 *
 *   bench_fleet_floor EXPECT_LIST LOG */
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kChunk = 1 << 20, kEdge = 1024, kLongestName = 15, kTableSize = 1 << 17 };

/* A sender's severities: of a run of its messages that came one after
 * another, or, in a table, of all of them. */
struct Tally {
  uint64_t hash;
  char name[kLongestName + 1];
  uint8_t length;
  uint8_t severities; /* a bit for each */
};

struct ChunkTallies {
  struct Tally *tallies;
  size_t count, capacity;
  uint64_t line_ends;
};

static int log_file;
static uint64_t log_size;
static size_t chunk_count;
static atomic_size_t next_chunk;
static struct ChunkTallies *chunks;
/* Two tables, each holding the names whose hash's lowest bit is its
 * number, so that both threads fill one at once. */
static struct Tally *tables[2];

static void *Fail(const char *what) {
  perror(what);
  exit(2);
}

static void *Allocate(size_t size) {
  void *memory = calloc(1, size);
  return memory != NULL ? memory : Fail("calloc");
}

static uint64_t Hash(const char *name, size_t length) {
  uint64_t hash = 1469598103934665603ULL;
  for (size_t i = 0; i < length; ++i) hash = (hash ^ (unsigned char)name[i]) * 1099511628211ULL;
  return hash;
}

/* Sixteen bytes at a time, as the check counts them, in the compiler's
 * vectors: a lane that is a line end compares as all ones, -1. */
typedef unsigned char Lanes __attribute__((vector_size(16)));

static uint64_t CountLineEnds(const char *bytes, const char *end) {
  uint64_t count = 0;
  while (end - bytes >= 16) {
    Lanes per_byte = {0}; /* up to 255 blocks, so no lane's count overflows */
    for (int i = 0; i < 255 && end - bytes >= 16; ++i, bytes += 16) {
      Lanes lanes;
      memcpy(&lanes, bytes, sizeof lanes);
      per_byte -= (Lanes)(lanes == '\n');
    }
    for (int lane = 0; lane < 16; ++lane) count += per_byte[lane];
  }
  for (; bytes < end; ++bytes) count += *bytes == '\n';
  return count;
}

static void Add(struct ChunkTallies *out, const char *name, size_t length, int severity) {
  if (out->count > 0) {
    struct Tally *last = &out->tallies[out->count - 1];
    if (last->length == length && memcmp(last->name, name, length) == 0) {
      last->severities |= (uint8_t)(1U << severity);
      return;
    }
  }
  if (out->count == out->capacity) {
    out->capacity = out->capacity > 0 ? 2 * out->capacity : 4096;
    out->tallies = realloc(out->tallies, out->capacity * sizeof *out->tallies);
    if (out->tallies == NULL) Fail("realloc");
  }
  struct Tally *tally = &out->tallies[out->count++];
  memset(tally, 0, sizeof *tally);
  memcpy(tally->name, name, length);
  tally->length = (uint8_t)length;
  tally->hash = Hash(name, length);
  tally->severities = (uint8_t)(1U << severity);
}

/* "... message NAME at dd/mm/yy hh:mm:ss.zzz severity=S, Facility=0",
 * where end is that "Facility=0". */
static void TakeMessage(struct ChunkTallies *out, const char *floor, const char *end) {
  static const char kStampAndSeverity[] = " at dd/mm/yy hh:mm:ss.zzz severity=S, ";
  if (end - floor < (long)sizeof kStampAndSeverity + 8) return;
  const char severity = end[-3];
  if (end[-1] != ' ' || end[-2] != ',' || severity < '0' || severity > '7') return;
  const char *name_end = end - (sizeof kStampAndSeverity - 1);
  const char *name = name_end - 8;
  while (name > floor && memcmp(name, "message ", 8) != 0) --name;
  if (memcmp(name, "message ", 8) != 0) return;
  name += 8;
  if (name >= name_end || (size_t)(name_end - name) > kLongestName) return;
  Add(out, name, (size_t)(name_end - name), severity - '0');
}

static void *ReadChunks(void *unused) {
  (void)unused;
  char *buffer = Allocate(kChunk + 2 * kEdge);
  for (;;) {
    const size_t chunk = atomic_fetch_add(&next_chunk, 1);
    if (chunk >= chunk_count) break;
    /* The chunk, and an edge on each side for the lines across its ends. */
    const uint64_t start = (uint64_t)chunk * kChunk;
    const uint64_t from = start >= kEdge ? start - kEdge : 0;
    const uint64_t end = start + kChunk < log_size ? start + kChunk : log_size;
    const uint64_t to = end + kEdge < log_size ? end + kEdge : log_size;
    for (uint64_t got = 0; got < to - from;) {
      const ssize_t more = pread(log_file, buffer + got, to - from - got, (off_t)(from + got));
      if (more <= 0) Fail("pread");
      got += (uint64_t)more;
    }
    const char *first = buffer + (start - from), *last = buffer + (end - from), *edge = buffer + (to - from);
    struct ChunkTallies *out = &chunks[chunk];
    out->line_ends = CountLineEnds(first, last);
    /* Each message whose end starts in the chunk. */
    for (const char *at = first; (at = memchr(at, 'F', (size_t)(last - at))) != NULL; ++at) {
      if (edge - at >= 10 && memcmp(at, "Facility=0", 10) == 0) TakeMessage(out, buffer, at);
    }
  }
  free(buffer);
  return NULL;
}

static struct Tally *Find(uint64_t hash, const char *name, size_t length) {
  struct Tally *table = tables[hash & 1];
  size_t at = (hash >> 1) & (kTableSize - 1);
  while (table[at].length != 0 &&
         (table[at].hash != hash || table[at].length != length || memcmp(table[at].name, name, length) != 0))
    at = (at + 1) & (kTableSize - 1);
  return &table[at];
}

static void *FillTable(void *number) {
  const uint64_t part = (uint64_t)(uintptr_t)number;
  tables[part] = Allocate(kTableSize * sizeof(struct Tally));
  for (size_t chunk = 0; chunk < chunk_count; ++chunk) {
    for (size_t i = 0; i < chunks[chunk].count; ++i) {
      const struct Tally *tally = &chunks[chunk].tallies[i];
      if ((tally->hash & 1) != part) continue;
      struct Tally *slot = Find(tally->hash, tally->name, tally->length);
      if (slot->length == 0) {
        *slot = *tally;
      } else {
        slot->severities |= tally->severities;
      }
    }
  }
  return NULL;
}

/* Both threads on the same job. */
static void OnBoth(void *(*job)(void *)) {
  pthread_t helper;
  if (pthread_create(&helper, NULL, job, (void *)1) != 0) Fail("pthread_create");
  job((void *)0);
  pthread_join(helper, NULL);
}

static int Arrived(uint8_t severities) {
  int count = 0;
  for (; severities != 0; severities &= (uint8_t)(severities - 1)) ++count;
  return count;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s EXPECT_LIST LOG\n", argv[0]);
    return 2;
  }
  log_file = open(argv[2], O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (log_file < 0 || fstat(log_file, &status) != 0) Fail(argv[2]);
  log_size = (uint64_t)status.st_size;
  chunk_count = (size_t)((log_size + kChunk - 1) / kChunk);
  chunks = Allocate((chunk_count + 1) * sizeof *chunks);
  OnBoth(ReadChunks);
  OnBoth(FillTable);

  FILE *list = fopen(argv[1], "re");
  if (list == NULL) Fail(argv[1]);
  static char output[1 << 16];
  setvbuf(stdout, output, _IOFBF, sizeof output);
  unsigned long machines = 0, complete = 0, incomplete = 0, silent = 0;
  char name[256];
  while (fgets(name, sizeof name, list) != NULL) {
    const size_t length = strcspn(name, "\n");
    if (length == 0 || length > kLongestName) continue;
    const struct Tally *slot = Find(Hash(name, length), name, length);
    ++machines;
    fwrite(name, 1, length, stdout);
    if (slot->length == 0) {
      ++silent;
      fputs(": silent\n", stdout);
    } else {
      const int arrived = Arrived(slot->severities);
      arrived == 8 ? ++complete : ++incomplete;
      char counted[] = ": 0 of 8 arrived\n";
      counted[2] = (char)('0' + arrived);
      fputs(counted, stdout);
    }
  }
  printf("%lu machines: %lu complete, %lu incomplete, %lu silent\n", machines, complete, incomplete, silent);
  return fflush(stdout) == 0 ? 0 : 2;
}
