// Navigation meshes written to files and read back: the shipped levels' meshes are baked into
// the content folder, so that a level loads without the Recast build. A file is named by the key
// of the geometry and settings it was built from, and holds that key again with a check of its
// bytes: a level whose geometry changed finds no file (or a stale one it turns down) and builds
// its mesh as before.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>

#include <nlohmann/json.hpp>

#include "host/core/json_read.h"
#include "host/core/world.h"
#include "host/navigation/navmesh.h"
#include "host/navigation/word_hash.h"

namespace sc::host {

namespace {

// Serves twice: it opens the file, and navMeshKey hashes it too, so changing it changes the name
// of every baked file as well as its first eight bytes.
constexpr char kMagic[8] = {'S', 'C', 'N', 'A', 'V', 'M', 'S', '1'};
// Past this a file is not one of ours: the biggest level's is some megabytes.
constexpr std::size_t kMaxFileBytes = 256u << 20;

using Hash = WordHash<0x243f6a8885a308d3ull>;

// Collects the file's body in memory, because the check has to be worked out over all of it before
// the head can be written. Values go in as their bytes in memory, so `put` suits only plain types
// without pointers.
class Writer {
public:
    std::string bytes;
    void raw(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
    template <class T> void put(const T& v) { raw(&v, sizeof v); }
};

// Takes values back in the order Writer put them. It keeps a reference to the string, which must
// outlive it, and `at` must not lie past the string's end.
class Reader {
public:
    Reader(const std::string& b, std::size_t at) : b_(b), at_(at) {}
    bool raw(void* p, std::size_t n) {
        // Compared with what is left rather than as `at_ + n`, which could wrap. `at_` never
        // passes the size, so the subtraction can't go below zero. A refused read moves nothing.
        if (n > b_.size() - at_) return false;
        std::memcpy(p, b_.data() + at_, n);
        at_ += n;
        return true;
    }
    template <class T> bool get(T& v) { return raw(&v, sizeof v); }
    std::size_t left() const { return b_.size() - at_; }

private:
    const std::string& b_;
    std::size_t at_;
};

// Whether a tile's header asks for no more bytes than the tile has: Detour reads its parts at
// the places the header's counts give, trusting them. Negative counts or a sum past the data
// mean the tile is not one Detour wrote.
bool tileFits(const unsigned char* data, std::int32_t size) {
    // Must come before the copy below, which reads a whole header whatever the size.
    if (static_cast<std::size_t>(size) < sizeof(dtMeshHeader)) return false;
    dtMeshHeader h;
    // Copied out rather than read in place, so the check needs nothing of how `data` is aligned.
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    const long long counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                                h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    // The upper bound of 16,777,216 for each count keeps the sum below far inside 64 bits, so it
    // can't overflow and look small.
    for (long long c : counts)
        if (c < 0 || c > (1 << 24)) return false;
    // Rounds up to a multiple of four, as Detour pads each part of a tile: 13 gives 16, and 16
    // stays 16.
    auto align4 = [](long long x) { return (x + 3) & ~3LL; };
    // A vertex is three floats, 12 bytes, and a detail triangle four bytes. With 5 vertices and 3
    // detail triangles those two parts take 60 and 12 bytes.
    const long long need = align4(sizeof(dtMeshHeader)) + align4(12LL * h.vertCount) +
                           align4(static_cast<long long>(sizeof(dtPoly)) * h.polyCount) +
                           align4(static_cast<long long>(sizeof(dtLink)) * h.maxLinkCount) +
                           align4(static_cast<long long>(sizeof(dtPolyDetail)) * h.detailMeshCount) +
                           align4(12LL * h.detailVertCount) + align4(4LL * h.detailTriCount) +
                           align4(static_cast<long long>(sizeof(dtBVNode)) * h.bvNodeCount) +
                           align4(static_cast<long long>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    return need <= size;
}

}  // namespace

// The order of the adds is part of the key: moving, adding or dropping one renames every mesh, and
// files already baked are no longer found.
std::uint64_t navMeshKey(const NavGeometry& g, const NavSettings& s) {
    Hash k;
    k.add(kMagic);
    const int version = DT_NAVMESH_VERSION;
    k.add(version);
    // Each list's length goes in ahead of its contents, so that the key also depends on where the
    // vertices end and the indices begin.
    k.add(g.verts.size());
    k.add(g.verts.data(), g.verts.size() * sizeof(float));
    k.add(g.tris.size());
    k.add(g.tris.data(), g.tris.size() * sizeof(int));
    k.add(s.agentRadius);
    k.add(s.agentHeight);
    k.add(s.agentClimb);
    k.add(s.agentSlope);
    k.add(s.cellSize);
    return k.h;
}

std::string navMeshFileName(std::uint64_t key) {
    char name[32];
    // Padded to sixteen hex digits, so all names have the same length: key 255 gives
    // 00000000000000ff.navmesh. That is 24 characters and the closing zero, within the 32 of the
    // buffer.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return name;
}

// The body is the key, the mesh parameters, the configuration key, the tile keys after their
// count, then the tile count and the tiles. readNavMesh takes them in exactly this order, so the
// two must change together.
bool writeNavMesh(const NavMeshData& data, std::uint64_t key, const std::string& file) {
    if (!data.mesh) return false;
    const dtNavMesh& mesh = *data.mesh;
    Writer w;
    w.put(key);
    w.put(*mesh.getParams());
    w.put(data.configKey);
    w.put(static_cast<std::uint64_t>(data.tileKeys.size()));
    w.raw(data.tileKeys.data(), data.tileKeys.size() * sizeof(std::uint64_t));
    std::int32_t tiles = 0;
    // Counted in a pass of its own because the count stands before the tiles. A place without a
    // header holds no tile, and both loops must skip the same ones.
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* t = mesh.getTile(i); t && t->header) ++tiles;
    w.put(tiles);
    // In the order of their places, the order they were added in: read back and added in this
    // order they take the same places, and polygons the same references.
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header) continue;
        w.put(static_cast<std::int32_t>(i));
        w.put(static_cast<std::int32_t>(t->dataSize));
        w.raw(t->data, static_cast<std::size_t>(t->dataSize));
    }
    // Covers the whole body but not the magic or the check itself, which are written ahead of it.
    Hash check;
    check.add(w.bytes.data(), w.bytes.size());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(kMagic, sizeof kMagic);
    out.write(reinterpret_cast<const char*>(&check.h), sizeof check.h);
    out.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
    return static_cast<bool>(out);
}

// Each step relies on the ones before: size, magic and check first, then the key, then the counts,
// and only then the tiles. Any failure gives nullptr, which loadOrBuildNavMesh answers by
// building.
std::shared_ptr<NavMeshData> readNavMesh(const std::string& file, std::uint64_t key, const NavSettings& settings) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed seek or tell gives -1 and is turned down here too, before the size is used to
    // allocate.
    if (size <= 0 || static_cast<std::size_t>(size) > kMaxFileBytes) return nullptr;
    in.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size)) return nullptr;
    constexpr std::size_t kHead = sizeof kMagic + sizeof(std::uint64_t);
    if (bytes.size() < kHead || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return nullptr;
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + sizeof kMagic, sizeof stored);
    Hash check;
    check.add(bytes.data() + kHead, bytes.size() - kHead);
    if (check.h != stored) return nullptr;  // damaged

    Reader r(bytes, kHead);
    std::uint64_t fileKey = 0, keys = 0;
    dtNavMeshParams params{};
    auto data = std::make_shared<NavMeshData>();
    if (!r.get(fileKey) || fileKey != key || !r.get(params) || !r.get(data->configKey) || !r.get(keys)) return nullptr;
    // Divided rather than multiplied: a count of 2^61 times 8 would wrap to 0 and pass.
    if (keys > r.left() / sizeof(std::uint64_t)) return nullptr;
    data->tileKeys.resize(static_cast<std::size_t>(keys));
    if (!r.raw(data->tileKeys.data(), data->tileKeys.size() * sizeof(std::uint64_t))) return nullptr;
    std::int32_t tiles = 0;
    if (!r.get(tiles) || tiles < 0 || tiles > params.maxTiles) return nullptr;
    // The settings aren't stored in the file; the mesh takes the caller's, whose numbers went into
    // the key if it came from navMeshKey.
    data->settings = settings;
    data->mesh = dtAllocNavMesh();
    if (!data->mesh || dtStatusFailed(data->mesh->init(&params))) return nullptr;
    for (std::int32_t k = 0; k < tiles; ++k) {
        std::int32_t place = 0, bytesOfTile = 0;
        // Places must run 0, 1, 2 without a gap: a fresh mesh hands out its places in that order,
        // and the lookup by `k` below depends on it.
        if (!r.get(place) || !r.get(bytesOfTile) || place != k || bytesOfTile <= 0 ||
            static_cast<std::size_t>(bytesOfTile) > r.left())
            return nullptr;
        // From Detour's own allocator, because DT_TILE_FREE_DATA has the mesh release the tile
        // with dtFree.
        auto* tile = static_cast<unsigned char*>(dtAlloc(bytesOfTile, DT_ALLOC_PERM));
        if (!tile) return nullptr;
        r.raw(tile, static_cast<std::size_t>(bytesOfTile));
        if (!tileFits(tile, bytesOfTile)) {
            dtFree(tile);
            return nullptr;
        }
        // The mesh owns the bytes only once this succeeds; until then each way out has to free
        // them.
        if (dtStatusFailed(data->mesh->addTile(tile, bytesOfTile, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(tile);
            return nullptr;
        }
        ++data->tiles;
        // The cast picks the public const getTile; on a non-const mesh the call would resolve to
        // Detour's private one.
        data->polygons += static_cast<const dtNavMesh*>(data->mesh)->getTile(k)->header->polyCount;
    }
    // Bytes left over mean the counts and the contents disagree. A mesh without tiles is refused
    // as well, so a result that isn't null has at least one.
    if (r.left() != 0 || data->tiles == 0) return nullptr;
    return data;
}

// Nothing is written back after a build, so a level without a baked file is built again at each
// load.
std::shared_ptr<NavMeshData> loadOrBuildNavMesh(const NavGeometry& g, const NavSettings& s, const std::string& contentDir) {
    if (g.tris.empty()) return nullptr;
    const std::uint64_t key = navMeshKey(g, s);
    if (auto baked = readNavMesh(contentDir + "/navmesh/" + navMeshFileName(key), key, s)) return baked;
    return buildNavMesh(g, s);
}

// Stops at the first problem and returns the names written so far. The removal at the end is then
// not reached, so older baked files stay.
std::vector<std::string> bakeNavMeshes(const std::string& contentDir, std::string outDir, std::string& problem) {
    namespace fs = std::filesystem;
    std::vector<std::string> written;
    if (outDir.empty()) outDir = contentDir + "/navmesh";
    std::error_code ec;
    fs::create_directories(outDir, ec);
    std::vector<std::string> scenes;
    for (auto& e : fs::directory_iterator(fs::path(contentDir) / "scenes", ec))
        if (e.path().extension() == ".json") scenes.push_back(e.path().string());
    // Directory order is unspecified; sorting makes the returned list, and which problem is met
    // first, the same from run to run.
    std::sort(scenes.begin(), scenes.end());
    std::set<std::string> keep;
    for (const std::string& file : scenes) {
        std::string text, why;
        std::vector<std::string> problems;
        if (!readRegularFile(file, text, why, kMaxContentFileBytes)) {
            problem = file + ": " + why;
            return written;
        }
        const auto scene = parseJson(text, file, problems);
        if (!scene) {
            problem = problems.empty() ? file + ": not JSON" : problems.front();
            return written;
        }
        const nlohmann::json& json = *scene;
        const NavSettings settings = readNavSettings(json, contentDir);
        const NavGeometry geometry = gatherGeometry(json, settings);
        const auto mesh = buildNavMesh(geometry, settings);
        if (!mesh) continue;  // nothing walkable: nothing to bake
        const std::string name = navMeshFileName(navMeshKey(geometry, settings));
        if (!writeNavMesh(*mesh, navMeshKey(geometry, settings), outDir + "/" + name)) {
            problem = outDir + "/" + name + ": could not be written";
            return written;
        }
        // Scenes with equal geometry and settings share a key and so one file: it is kept once
        // here, but listed for each scene below.
        keep.insert(name);
        written.push_back(fs::path(file).stem().string() + " " + name);
    }
    for (auto& e : fs::directory_iterator(outDir, ec))
        if (e.path().extension() == ".navmesh" && !keep.count(e.path().filename().string())) fs::remove(e.path(), ec);
    return written;
}

}  // namespace sc::host
