/* balvore_floor [--no-config] [--flush-twice] KEEP GROUP: the least work any
 * converter of the benchmark's setup must do, run in the setup's directory,
 * for bench/run to time balvore against.
 *
 * It reads BALVORE.CFG and IM/IMAIL.CF once each; with the CONFIG.DAT side
 * (unless --no-config) it reads CF/CONFIG.DAT whole and writes it as
 * CF/CONFIG.TMP in one write, flushed; it copies the first KEEP records of
 * MA/MAREAS.DAT into MA/MAREAS.TMP, then reads IM/IMAIL.AR in blocks of
 * 1 MiB and writes, in one write per block, a 344-byte record for every
 * IMAIL record that is not in group GROUP and not of base type 2 or 15 (the
 * record's first 344 bytes stand in for the converted record, so the output
 * has the size of balvore's), asks the kernel every 4 MiB to start writing
 * it out and flushes it at the end. Then, for each side, it links the old
 * file to its .BAK, renames the .TMP into place and flushes the directory
 * once (--flush-twice: also between the link and the rename, as balvore
 * does), and last writes a screen's worth of text to standard output.
 *
 * Any failure ends it with a message and exit code 1. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
  kImailRecord = 2228,
  kAreaRecord = 344,
  kBlock = 1 << 20,
  kWriteback = 4 << 20,
  kGroupOffset = 176,
  kAttributesOffset = 228,
};

static void fail(const char *what, const char *name) {
  fprintf(stderr, "balvore_floor: %s %s: %s\n", what, name, strerror(errno));
  exit(1);
}

static int open_or_fail(const char *name, int flags) {
  int fd = open(name, flags | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot open", name);
  return fd;
}

static void write_all(int fd, const void *bytes, size_t size,
                      const char *name) {
  const char *at = bytes;
  while (size > 0) {
    ssize_t done = write(fd, at, size);
    if (done <= 0) fail("cannot write", name);
    at += done;
    size -= (size_t)done;
  }
}

/* Reads up to `size` bytes, fewer only at the end of the file. */
static size_t read_full(int fd, void *bytes, size_t size, const char *name) {
  char *at = bytes;
  size_t got = 0;
  while (got < size) {
    ssize_t done = read(fd, at + got, size - got);
    if (done < 0) fail("cannot read", name);
    if (done == 0) break;
    got += (size_t)done;
  }
  return got;
}

static void read_small(const char *name) {
  char bytes[16384];
  int fd = open_or_fail(name, O_RDONLY);
  read_full(fd, bytes, sizeof bytes, name);
  close(fd);
}

static void flush_and_close(int fd, const char *name) {
  if (fdatasync(fd) != 0) fail("cannot flush", name);
  if (close(fd) != 0) fail("cannot close", name);
}

static void flush_directory(const char *dir) {
  int fd = open_or_fail(dir, O_RDONLY | O_DIRECTORY);
  if (fsync(fd) != 0) fail("cannot flush", dir);
  close(fd);
}

static void replace(const char *dir, const char *data, const char *backup,
                    const char *temporary, int flush_twice) {
  if (link(data, backup) != 0) fail("cannot link", backup);
  if (flush_twice) flush_directory(dir);
  if (rename(temporary, data) != 0) fail("cannot rename", temporary);
  flush_directory(dir);
}

static void config_side(void) {
  int old = open_or_fail("CF/CONFIG.DAT", O_RDONLY);
  struct stat status;
  if (fstat(old, &status) != 0) fail("cannot stat", "CF/CONFIG.DAT");
  char *bytes = malloc((size_t)status.st_size + 1);
  if (bytes == NULL) fail("no memory for", "CF/CONFIG.DAT");
  size_t size = read_full(old, bytes, (size_t)status.st_size, "CF/CONFIG.DAT");
  close(old);
  int tmp = open_or_fail("CF/CONFIG.TMP", O_WRONLY | O_CREAT | O_TRUNC);
  write_all(tmp, bytes, size, "CF/CONFIG.TMP");
  flush_and_close(tmp, "CF/CONFIG.TMP");
  free(bytes);
}

static void areas_side(size_t keep, int group) {
  char *block = malloc(kBlock + kImailRecord);
  char *batch = malloc(kBlock + kAreaRecord);
  if (block == NULL || batch == NULL) fail("no memory for", "the buffers");
  int out = open_or_fail("MA/MAREAS.TMP", O_WRONLY | O_CREAT | O_TRUNC);
  if (keep > 0) {
    int old = open_or_fail("MA/MAREAS.DAT", O_RDONLY);
    size_t size = keep * kAreaRecord;
    char *kept = malloc(size);
    if (kept == NULL) fail("no memory for", "MA/MAREAS.DAT");
    if (read_full(old, kept, size, "MA/MAREAS.DAT") != size) {
      errno = EINVAL;
      fail("too few records in", "MA/MAREAS.DAT");
    }
    close(old);
    write_all(out, kept, size, "MA/MAREAS.TMP");
    free(kept);
  }

  int in = open_or_fail("IM/IMAIL.AR", O_RDONLY);
  size_t held = 0; /* bytes of a partial record at the start of the block */
  size_t unsynced = 0;
  off_t written = (off_t)(keep * kAreaRecord);
  for (;;) {
    ssize_t got = read(in, block + held, kBlock);
    if (got < 0) fail("cannot read", "IM/IMAIL.AR");
    if (got == 0) break;
    size_t end = held + (size_t)got, at = 0, used = 0;
    for (; at + kImailRecord <= end; at += kImailRecord) {
      const unsigned char *record = (const unsigned char *)block + at;
      unsigned base_type = record[kAttributesOffset] & 0x0F;
      if (record[kGroupOffset] == group || base_type == 2 || base_type == 15) {
        continue;
      }
      memcpy(batch + used, record, kAreaRecord);
      used += kAreaRecord;
    }
    write_all(out, batch, used, "MA/MAREAS.TMP");
    unsynced += used;
#ifdef __linux__
    if (unsynced >= kWriteback) {
      sync_file_range(out, written, (off_t)unsynced, SYNC_FILE_RANGE_WRITE);
      written += (off_t)unsynced;
      unsynced = 0;
    }
#endif
    held = end - at;
    memmove(block, block + at, held);
  }
  close(in);
  flush_and_close(out, "MA/MAREAS.TMP");
  free(block);
  free(batch);
}

int main(int argc, char **argv) {
  int config = 1, flush_twice = 0;
  for (; argc > 1 && strncmp(argv[1], "--", 2) == 0; --argc, ++argv) {
    if (strcmp(argv[1], "--no-config") == 0) {
      config = 0;
    } else if (strcmp(argv[1], "--flush-twice") == 0) {
      flush_twice = 1;
    } else {
      argc = 0;
      break;
    }
  }
  if (argc != 3) {
    fprintf(stderr,
            "usage: balvore_floor [--no-config] [--flush-twice] KEEP GROUP\n");
    return 2;
  }
  size_t keep = strtoul(argv[1], NULL, 10);
  int group = atoi(argv[2]);

  read_small("BALVORE.CFG");
  read_small("IM/IMAIL.CF");
  if (config) config_side();
  areas_side(keep, group);
  if (config) {
    replace("CF", "CF/CONFIG.DAT", "CF/CONFIG.BAK", "CF/CONFIG.TMP",
            flush_twice);
  }
  replace("MA", "MA/MAREAS.DAT", "MA/MAREAS.BAK", "MA/MAREAS.TMP", flush_twice);

  char screen[25 * 20];
  memset(screen, ' ', sizeof screen);
  for (size_t row = 1; row <= 25; ++row) screen[row * 20 - 1] = '\n';
  write_all(STDOUT_FILENO, screen, sizeof screen, "standard output");
  return 0;
}
