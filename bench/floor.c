/* The floor: the same system calls for the same eight datagrams, and
 * nothing else. A name, a local time stamp, one datagram socket per message
 * with broadcasting off, one sendto, shutdown and close; then "Done". */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int main(void) {
  struct sockaddr_in to;
  memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_port = htons(514);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  for (int severity = 0; severity < 8; ++severity) {
    struct utsname host;
    uname(&host);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm t;
    localtime_r(&now.tv_sec, &t);

    char text[512];
    int length = snprintf(text, sizeof text,
                          "<%d>%s %02d %04d %02d:%02d:%02d: SYSLOG test message %s at "
                          "%02d/%02d/%02d %02d:%02d:%02d.%03ld severity=%d, Facility=0",
                          severity, months[t.tm_mon], t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min,
                          t.tm_sec, host.nodename, t.tm_mday, t.tm_mon + 1, t.tm_year % 100, t.tm_hour,
                          t.tm_min, t.tm_sec, now.tv_nsec / 1000000, severity);

    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int off = 0;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &off, sizeof off);
    if (sendto(fd, text, (size_t)length, 0, (struct sockaddr *)&to, sizeof to) != length) return 1;
    shutdown(fd, SHUT_WR);
    close(fd);
  }
  return write(STDOUT_FILENO, "Done\r\n", 6) == 6 ? 0 : 1;
}
