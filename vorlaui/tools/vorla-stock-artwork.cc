// vorla-stock-artwork: turns the stock artwork table into the packed RGB
// data the stock registry is built from, at build time.
//
//   vorla-stock-artwork TABLE THEME-FOLDER OUTPUT.cc
//       writes a C++ file with one row for each row of the table: the
//       pixels of its picture (three bytes a pixel, magenta where
//       transparent), or no pixels for a row the library draws itself.
//   vorla-stock-artwork --picture SOURCE SIZE OUTPUT.png
//       writes one picture at SIZE x SIZE as PNG (for the icons kept in the
//       source tree's data folder).
//
// Any fault in the table or a picture that cannot be read fails the run
// with a message naming the table line, so the build stops there.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The stock images' transparent colour, and the background a partly
// transparent pixel is blended with: the grey the registry's scaler assumes
// when it knows no widget.
constexpr guchar kMagenta[3] = {255, 0, 255};
constexpr int kBackground = 214;

struct Row {
  std::string name;
  int size = 0;
  std::string source;  // relative to the theme folder; empty for "own"
  int line = 0;
};

std::string trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool fail(const std::string &where, const std::string &what) {
  fprintf(stderr, "vorla-stock-artwork: %s: %s\n", where.c_str(), what.c_str());
  return false;
}

// Reads the table: "name | size | source" rows; blank lines and lines
// starting with '#' are comments.
bool read_table(const char *path, std::vector<Row> *rows) {
  std::ifstream in(path);
  if (!in) return fail(path, "cannot be read");
  std::set<std::string> names;
  std::string text;
  for (int n = 1; std::getline(in, text); ++n) {
    std::string where = std::string(path) + ":" + std::to_string(n);
    std::string line = trim(text);
    if (line.empty() || line[0] == '#') continue;
    // Split by hand: a stream split would lose an empty last cell.
    std::vector<std::string> cells;
    for (size_t from = 0;;) {
      size_t bar = line.find('|', from);
      cells.push_back(trim(line.substr(from, bar == std::string::npos ? bar : bar - from)));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    if (cells.size() != 3) return fail(where, "expected \"name | size | source\"");
    Row row;
    row.name = cells[0];
    row.line = n;
    char *end = nullptr;
    long size = strtol(cells[1].c_str(), &end, 10);
    if (row.name.empty()) return fail(where, "empty name");
    if (cells[1].empty() || *end || size <= 0 || size > 256)
      return fail(where, "size must be a number from 1 to 256");
    row.size = int(size);
    if (cells[2].empty()) return fail(where, "empty source");
    if (cells[2] != "own") row.source = cells[2];
    if (!names.insert(row.name).second) return fail(where, "\"" + row.name + "\" given twice");
    rows->push_back(row);
  }
  if (rows->empty()) return fail(path, "no rows");
  return true;
}

// A picture at size x size with an alpha channel, or NULL after a message.
GdkPixbuf *load_picture(const std::string &path, int size, const std::string &where) {
  GError *error = nullptr;
  GdkPixbuf *loaded = gdk_pixbuf_new_from_file_at_size(path.c_str(), size, size, &error);
  if (!loaded) {
    fail(where, path + ": " + (error ? error->message : "cannot be read"));
    if (error) g_error_free(error);
    return nullptr;
  }
  if (gdk_pixbuf_get_width(loaded) != size || gdk_pixbuf_get_height(loaded) != size) {
    g_object_unref(loaded);
    fail(where, path + ": not square");
    return nullptr;
  }
  GdkPixbuf *with_alpha = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
  g_object_unref(loaded);
  if (!with_alpha) fail(where, path + ": out of memory");
  return with_alpha;
}

// Packed RGB of a picture: pixels under half opaque become magenta, the
// others are blended with the background by their opacity. A kept pixel
// that comes out magenta is moved one step off it, so it stays visible.
std::vector<guchar> packed_rgb(GdkPixbuf *pb) {
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int stride = gdk_pixbuf_get_rowstride(pb);
  const guchar *pixels = gdk_pixbuf_get_pixels(pb);
  std::vector<guchar> rgb;
  rgb.reserve(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const guchar *p = pixels + size_t(y) * stride + size_t(x) * 4;
      int a = p[3];
      guchar c[3];
      for (int k = 0; k < 3; ++k)
        c[k] = a < 128 ? kMagenta[k] : guchar((p[k] * a + kBackground * (255 - a) + 127) / 255);
      if (a >= 128 && c[0] == kMagenta[0] && c[1] == kMagenta[1] && c[2] == kMagenta[2]) c[0] = 254;
      rgb.insert(rgb.end(), c, c + 3);
    }
  return rgb;
}

std::string c_string(const std::string &s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

int write_source(const char *table, const char *theme, const char *output) {
  std::vector<Row> rows;
  if (!read_table(table, &rows)) return 1;
  std::ostringstream out;
  out << "// Made by vorla-stock-artwork from vorla-stock-artwork.txt and the Tango\n"
         "// icon theme at build time; not to be edited.\n\n"
         "#include \"framework/vorla-stock-images.h\"\n\n"
         "namespace vorla::stock {\nnamespace {\n\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row &row = rows[i];
    if (row.source.empty()) continue;
    std::string where = std::string(table) + ":" + std::to_string(row.line);
    GdkPixbuf *pb = load_picture(std::string(theme) + "/" + row.source, row.size, where);
    if (!pb) return 1;
    std::vector<guchar> rgb = packed_rgb(pb);
    g_object_unref(pb);
    out << "// " << row.name << ": " << row.source << "\n"
        << "const guchar kPixels" << i << "[] = {";
    for (size_t k = 0; k < rgb.size(); ++k) {
      if (k % 16 == 0) out << "\n   ";
      out << " " << int(rgb[k]) << ",";
    }
    out << "\n};\n\n";
  }
  out << "}  // namespace\n\nconst ArtworkRow kArtworkRows[] = {\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row &row = rows[i];
    out << "    {" << c_string(row.name) << ", " << row.size << ", "
        << (row.source.empty() ? std::string("nullptr") : "kPixels" + std::to_string(i)) << "},\n";
  }
  out << "};\n\nconst size_t kArtworkRowCount = " << rows.size()
      << ";\n\n}  // namespace vorla::stock\n";

  // Written whole or not at all, so a failed run leaves no half file that
  // the build would take as up to date.
  std::string temp = std::string(output) + ".part";
  {
    std::ofstream file(temp, std::ios::binary);
    file << out.str();
    if (!file.flush()) return fail(temp, "cannot be written"), 1;
  }
  if (rename(temp.c_str(), output) != 0) return fail(output, "cannot be written"), 1;
  return 0;
}

int write_picture(const char *source, const char *size_text, const char *output) {
  char *end = nullptr;
  long size = strtol(size_text, &end, 10);
  if (!*size_text || *end || size <= 0 || size > 256)
    return fail(size_text, "size must be a number from 1 to 256"), 1;
  GdkPixbuf *pb = load_picture(source, int(size), source);
  if (!pb) return 1;
  GError *error = nullptr;
  gboolean saved = gdk_pixbuf_save(pb, output, "png", &error, NULL);
  g_object_unref(pb);
  if (!saved) {
    fail(output, error ? error->message : "cannot be written");
    if (error) g_error_free(error);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 5 && std::string(argv[1]) == "--picture")
    return write_picture(argv[2], argv[3], argv[4]);
  if (argc == 4) return write_source(argv[1], argv[2], argv[3]);
  fprintf(stderr,
          "usage: vorla-stock-artwork TABLE THEME-FOLDER OUTPUT.cc\n"
          "       vorla-stock-artwork --picture SOURCE SIZE OUTPUT.png\n");
  return 2;
}
