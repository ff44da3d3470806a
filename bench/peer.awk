# The route list as a sysop would make it with awk: one route line
# "#zone:net/SUFFIX" per host line, appended with its own open and close so
# that every line is on disk at once, as tarnvel does.
#
#   LC_ALL=C awk -v cfg=CONFIG -v out=ROUTELIST -f peer.awk NODELIST
#
# Lines end in CR LF; the nodelist ends at its first 0x1A. The suffix is
# line 3 of the configuration. Zone and host lines are found as tarnvel
# finds them: the line in capitals (code page 850 included) without its
# leading and trailing blanks, "ZONE," or "HOST," in its first 9 characters,
# and the field from column 6 up to the next comma (the rest of the line when
# there is none; a comma at column 6 keeps the old value).

BEGIN {
  RS = "\r\n"
  ORS = "\r\n"
  # Code page 850 small letters with accents and their capitals, in octal.
  small = "\201\202\203\204\205\206\207\210\211\212\213\214\215\221\223\224" \
          "\225\226\227\230\233\240\241\242\243\244\246\247\306\344\347\354"
  large = "\232\220\266\216\267\217\200\322\323\324\330\327\336\222\342\231" \
          "\343\352\353\131\235\265\326\340\351\245\101\117\307\345\350\355"
  for (i = 1; i <= 4; i++)
    if ((getline config_line[i] < cfg) <= 0) {
      print "peer.awk: " cfg ": fewer than 4 lines" > "/dev/stderr"
      exit 255
    }
  close(cfg)
  suffix = capitals(trim(config_line[3]))
  printf "" > out
  close(out)
}

function trim(s) {
  sub(/^ +/, "", s)
  sub(/ +$/, "", s)
  return s
}

function capitals(s,    i, n, c, k, r) {
  s = toupper(s)
  if (s !~ /[\201-\354]/) return s
  r = ""
  n = length(s)
  for (i = 1; i <= n; i++) {
    c = substr(s, i, 1)
    k = index(small, c)
    r = r (k ? substr(large, k, 1) : c)
  }
  return r
}

# The field of a zone or host line; keep is returned when column 6 holds a
# comma.
function field(line, keep,    rest, comma) {
  rest = substr(line, 6)
  comma = index(rest, ",")
  if (comma == 1) return keep
  if (comma > 1) rest = substr(rest, 1, comma - 1)
  return capitals(rest)
}

{
  mark = index($0, "\032")
  if (mark) $0 = substr($0, 1, mark - 1)
  line = trim($0)
  head = capitals(substr(line, 1, 9))
  if (index(head, "ZONE,")) zone = field(line, zone)
  if (index(head, "HOST,")) {
    net = field(line, net)
    print "#" zone ":" net "/" suffix >> out
    close(out)
  }
  if (mark) exit
}
