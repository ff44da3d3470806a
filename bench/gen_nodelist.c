/* Writes a deterministic FTS-0005 nodelist for the benchmarks.
 *
 *   gen_nodelist PRESET OUTPUT
 *
 * Presets: nineties (the network of the mid-1990s), today (the network now),
 * huge (a million node lines), allhosts (every line a host line), longlines
 * (lines near 32,000 bytes), quirks (the odd lines that the scan has to get
 * right, for the agreement check rather than for speed).
 *
 * The same preset always gives the same bytes: the random numbers come from a
 * fixed seed and nothing depends on the clock or the locale. Lines end in
 * CR LF and the file ends with the end-of-data mark 0x1A. */

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint64_t rng_state = 0x5EED1996F1D0ULL;

static uint64_t NextRandom(void) {
  /* splitmix64: small, fast, and the same on every machine. */
  uint64_t z = (rng_state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

static int Below(int n) {
  return (int)(NextRandom() % (uint64_t)n);
}
static int Chance(int percent) {
  return Below(100) < percent;
}
#define PICK(list) (list[Below((int)(sizeof(list) / sizeof(list[0])))])

static FILE* out;
static char line[40000];
static size_t line_length;

static void Put(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line + line_length, sizeof(line) - line_length, format, args);
  va_end(args);
  if (n < 0 || (size_t)n >= sizeof(line) - line_length) {
    fprintf(stderr, "gen_nodelist: line too long\n");
    exit(1);
  }
  line_length += (size_t)n;
}

static void EndLine(void) {
  fwrite(line, 1, line_length, out);
  fwrite("\r\n", 1, 2, out);
  line_length = 0;
}

static void Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  line_length = (size_t)vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  EndLine();
}

/* Names as nodelists spell them: blanks written as underscores, accented
 * letters in code page 850. */
static const char* const kCities[] = {
    "Los_Angeles_CA",  "Chicago_IL", "Toronto_ON",   "Montr\202al_PQ",
    "Qu\202bec_PQ",    "Seattle_WA", "Dallas_TX",    "Boston_MA",
    "London",          "Amsterdam",  "Z\201rich",    "M\201nchen",
    "K\224ln",         "Malm\224",   "G\224teborg",  "Bruxelles",
    "Helsinki",        "Praha",      "Wien",         "Sydney",
    "Melbourne",       "Auckland",   "Taipei",       "Singapore",
    "S\240o_Paulo",    "Bogot\240",  "Espa\244a",    "Moskva",
    "Sankt-Peterburg", "Tel_Aviv",   "Johannesburg", "Hong_Kong"};
static const char* const kFirstNames[] = {
    "John", "Mary",     "Tom",   "Ken",    "Jos\202", "J\201rgen", "Fran\207ois",
    "Ulf",  "Bj\224rn", "Pekka", "Linda",  "Ron",     "Sergey",    "Mike",
    "Anna", "Wim",      "Hans",  "Carlos", "Nina",    "Bob"};
static const char* const kLastNames[] = {
    "Smith",    "Jones", "M\201ller", "Schmidt",  "van_Dijk",   "Johansson",
    "Virtanen", "Novak", "Ivanov",    "Garcia",   "Lef\212vre", "Brown",
    "Nakamura", "Wong",  "Cohen",     "Andersen", "Rossi",      "Baker"};
static const char* const kBbsWords[] = {
    "Lighthouse", "Dragon",   "Byte",   "Castle",  "Modem",      "Harbour",
    "Gateway",    "Silicon",  "Wizard", "Phoenix", "Nexus",      "Outpost",
    "Attic",      "Basement", "Oasis",  "Tower",   "Bit_Bucket", "Echo"};
static const char* const kBbsKinds[] = {"BBS",        "Online",  "Point",   "Net",
                                        "Connection", "Systems", "Exchange"};
static const char* const kSpeeds[] = {"2400", "9600", "9600", "9600", "9600", "9600"};
static const char* const kModemFlags[] = {"V32B,V42B",     "V32B,V42B,V32T", "HST,V32B,V42B",
                                          "H16,V32B,V42B", "V34,V42B",       "ZYX,V32B",
                                          "V32,V42B",      "V22,MNP"};
static const char* const kOtherFlags[] = {
    "CM", "XA", "XW", "MO", "LO", "XX", "UISDNC", "IBN", "ITN", "INA:fido.example.net", "U,ENC"};

/* Each draw in its own statement: the order in which a call's arguments are
 * evaluated is up to the compiler, and the output must not be. */
static void PutPhone(int zone) {
  int country = zone == 1 ? 1 : zone * 10 + Below(9);
  int area = 200 + Below(800);
  int exchange = 200 + Below(800);
  Put("%d-%d-%d-%04d", country, area, exchange, Below(10000));
}

static void PutFlags(void) {
  const char* speed = PICK(kSpeeds);
  Put(",%s,%s", speed, PICK(kModemFlags));
  int others = Below(4);
  for (int i = 0; i < others; ++i) Put(",%s", PICK(kOtherFlags));
}

static void PutSysop(void) {
  const char* first = PICK(kFirstNames);
  Put("%s_%s", first, PICK(kLastNames));
}

/* One entry: keyword (empty for a plain node), number, name, city, sysop,
 * phone, speed, flags. */
static void PutEntry(const char* keyword, int number, int zone) {
  const char* word = PICK(kBbsWords);
  const char* kind = PICK(kBbsKinds);
  Put("%s,%d,%s_%s,%s,", keyword, number, word, kind, PICK(kCities));
  PutSysop();
  if (strcmp(keyword, "Pvt") == 0) {
    Put(",-Unpublished-");
  } else {
    Put(",");
    PutPhone(zone);
  }
  PutFlags();
}

static void Entry(const char* keyword, int number, int zone) {
  PutEntry(keyword, number, zone);
  EndLine();
}

static const char* NodeKeyword(void) {
  int r = Below(100);
  if (r < 4) return "Pvt";
  if (r < 6) return "Hold";
  if (r < 8) return "Down";
  return "";
}

static void Header(const char* day) {
  Line(";A FidoNet Nodelist for %s -- Day number 005 : 31415", day);
  Line(";A");
  Line(";S Copyright 1996, International FidoNet Association.  All rights reserved.");
  Line(";S");
  Line(";S The distribution nodelist is sent out every Friday; apply the weekly");
  Line(";S difference file to last week's list to get this one.");
  Line(";S");
  Line(";E Send corrections to your host, hub or region coordinator.");
  Line(";A");
}

/* A network of zones, regions, nets and nodes: the regions shared out over
 * the zones, the nets over the regions and the nodes over the nets, each at
 * random, as lopsided as real networks are. */
struct Shape {
  int zones, regions, nets, nodes;
  const char* day;
};

static int* ShareOut(int items, int bins) {
  int* counts = calloc((size_t)bins, sizeof(int));
  for (int i = 0; i < items; ++i) counts[Below(bins)]++;
  return counts;
}

static void Network(struct Shape s) {
  Header(s.day);
  int* regions_in_zone = ShareOut(s.regions - s.zones, s.zones);
  int* nets_in_region = ShareOut(s.nets - s.regions, s.regions);
  int* nodes_in_net = ShareOut(s.nodes, s.nets);
  int region = 0, net = 0;
  for (int zone = 1; zone <= s.zones; ++zone) {
    Line(";S");
    Entry("Zone", zone, zone);
    for (int i = 1; i <= 3; ++i) Entry("", i, zone);
    int net_number = 100;
    for (int r = 0; r <= regions_in_zone[zone - 1]; ++r, ++region) {
      int region_number = r < 10 ? zone * 10 + r : zone * 100 + r;
      if (Chance(30)) Line(";S Region %d, new coordinator since last week", region_number);
      Entry("Region", region_number, zone);
      int nodes = 1 + Below(3);
      for (int i = 1; i <= nodes; ++i) Entry(NodeKeyword(), i, zone);
      for (int n = 0; n <= nets_in_region[region]; ++n, ++net) {
        net_number += 1 + Below(3);
        Entry("Host", net_number, zone);
        int node_number = 0;
        for (int i = 0; i < nodes_in_net[net]; ++i) {
          node_number += 1 + (Chance(10) ? Below(5) : 0);
          Entry(i % 20 == 19 ? "Hub" : NodeKeyword(), node_number, zone);
        }
      }
    }
  }
  Line(";A end of the nodelist");
  free(regions_in_zone);
  free(nets_in_region);
  free(nodes_in_net);
}

static void AllHosts(int count) {
  for (int i = 1; i <= count; ++i) Entry("Host", i, 1 + i % 6);
}

/* Lines of 31,500 to 32,700 bytes: short of the 32,766 bytes a line may
 * have. The length is in the flags, as a long list of user flags would make
 * it; some of the lines are zone and host lines. */
static void LongLines(int count) {
  for (int i = 0; i < count; ++i) {
    const char* keyword = i % 50 == 0 ? "Zone" : i % 4 == 0 ? "Host" : "";
    PutEntry(keyword, 100 + i, 1 + i / 50);
    size_t target = 31500 + (size_t)Below(1200);
    while (line_length + 8 < target) {
      char flag[4] = {0};
      for (int k = 0; k < 3; ++k) flag[k] = (char)('A' + Below(26));
      Put(",U%s", flag);
    }
    EndLine();
  }
}

/* The lines where a quick reading of the scan goes wrong, each followed by
 * node lines so that the route lines stay apart. */
static void Quirks(void) {
  static const char* const kLines[] = {
      "Host,50,Before_Any_Zone,Nowhere,Sysop,000-0000,300",
      "Zone,1,North_America,Somewhere,Coordinator,1-000-000-0000,9600,CM",
      "host,200,lower_case,Somewhere,Sysop,000-0000,300",
      "   Host,201,Leading_And_Trailing_Blanks,Somewhere,Sysop,000-0000,300   ",
      "\tHost,202,Tab_First_So_The_Comma_Is_At_Column_6,Somewhere,Sysop,000-0000,300",
      ";ZONE,3,a_comment_that_counts_as_a_zone_line",
      ";S Host,1,a_comment_that_counts_as_a_host_line",
      "Host,,Empty_Net_Field,Somewhere,Sysop,000-0000,300",
      ",1,HOST,Somewhere,A_Node_Named_Host,000-0000,300",
      ",2,host,Somewhere,Another_One,000-0000,300",
      "Host,12\201x,Accented_Net_Field,Somewhere,Sysop,000-0000,300",
      "H\247st,300,Accented_Keyword,Somewhere,Sysop,000-0000,300",
      "\230\246\247ZONE,9,Accents_Before_The_Keyword",
      "Host,  302  ,Blanks_Inside_The_Field,Somewhere,Sysop,000-0000,300",
      "Zone,2,   ",
      "Host,303   ",
      "Zone,7",
      "Host,999",
      "HOST,",
      "Zone,4,Back_To_Zone_4,Somewhere,Coordinator,000-0000,300",
      "ABCDHOST,304,Keyword_At_Column_5",
      "ABCDEHOST,305,Keyword_Past_Column_5_Does_Not_Fit",
      "Region,HOST,306,Keyword_In_The_Second_Field",
      "Host,307,Line_Feed\nin_the_middle\n\rand_LF_CR,Somewhere,Sysop,000-0000,300",
      "",
      "      ",
      "Host,308,\240\202\207_accents_after_the_field,S\201d,Sysop,000-0000,300",
  };
  for (int round = 0; round < 20; ++round) {
    for (size_t i = 0; i < sizeof(kLines) / sizeof(kLines[0]); ++i) {
      Line("%s", kLines[i]);
      int nodes = 1 + Below(3);
      for (int j = 1; j <= nodes; ++j) Entry("", j, 1);
    }
  }
  /* A mark inside the last line: the line counts up to the mark, nothing
   * after it is read. */
  fputs("Host,400,Cut_Here\032,never_seen\r\nHost,401,Never_Seen\r\n", out);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: gen_nodelist nineties|today|huge|allhosts|longlines|quirks OUTPUT\n");
    return 2;
  }
  const char* preset = argv[1];
  out = fopen(argv[2], "wb");
  if (!out) {
    perror(argv[2]);
    return 1;
  }
  if (strcmp(preset, "nineties") == 0) {
    Network((struct Shape){6, 90, 1250, 35000, "Friday, January 5, 1996"});
  } else if (strcmp(preset, "today") == 0) {
    Network((struct Shape){4, 40, 300, 1200, "Friday, January 5, 2024"});
  } else if (strcmp(preset, "huge") == 0) {
    Network((struct Shape){6, 300, 20000, 1000000, "Friday, January 5, 2046"});
  } else if (strcmp(preset, "allhosts") == 0) {
    AllHosts(50000);
  } else if (strcmp(preset, "longlines") == 0) {
    LongLines(300);
  } else if (strcmp(preset, "quirks") == 0) {
    Quirks();
  } else {
    fprintf(stderr, "gen_nodelist: unknown preset %s\n", preset);
    return 2;
  }
  fputc(0x1A, out);
  if (fclose(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  return 0;
}
