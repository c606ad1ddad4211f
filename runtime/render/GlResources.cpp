/*
 * Keeps GPU copies of textures and meshes in step with their CPU originals. Each resource carries
 * its own slot, holding a device generation, a version and an id, and an upload happens only when
 * the generation or version differs from the current one. A texture's id is its GL name, while a
 * mesh's id is an index into _meshes, whose freed entries are reused. Dead resources come back
 * through a queue guarded by a mutex, which is either drained with GL deletes or simply forgotten.
 * Apart from that forgetting, the work needs the GL context to be current.
 */
#include "runtime/render/GlResources.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>

#include "runtime/render/GpuRelease.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Texture.h"

namespace runtime {

// Matching entries are moved out under the lock and deleted after it is let go, so no GL call runs
// while the mutex is held. Entries of another generation stay queued, since their ids mean nothing
// in this context.
void GlResources::ReleaseQueued() {
  const Gl& gl = _c.gl;
  std::vector<GpuRelease> items;
  {
    std::lock_guard lock(GpuReleaseQueue::mutex());
    auto& q = GpuReleaseQueue::items();
    for (auto it = q.begin(); it != q.end();)
      if (it->slot.device == _c.generation) {
        items.push_back(*it);
        it = q.erase(it);
      } else {
        ++it;
      }
  }
  for (auto& r : items) {
    if (r.kind == 0) {
      gl.DeleteTextures(1, &r.slot.id);
    } else if (r.slot.id < _meshes.size()) {
      MeshGpu& m = _meshes[r.slot.id];
      gl.DeleteVertexArrays(1, &m.vao);
      gl.DeleteBuffers(1, &m.vbo);
      gl.DeleteBuffers(1, &m.ibo);
      // Clearing the entry before its index is handed back means no stale GL name can be deleted
      // again or drawn through that slot.
      m = MeshGpu{};
      _freeMeshSlots.push_back(r.slot.id);
    }
  }
}

void GlResources::ForgetQueued() {
  std::lock_guard lock(GpuReleaseQueue::mutex());
  auto& q = GpuReleaseQueue::items();
  const uint32_t gen = _c.generation;
  q.erase(std::remove_if(q.begin(), q.end(), [gen](const GpuRelease& r) { return r.slot.device == gen; }), q.end());
}

// The smaller pictures of a texture, each texel the average of the four under it, made here
// rather than by the driver: a software renderer makes them by drawing, with a shader it first
// has to compile.
void GlResources::UploadMipmaps(int w, int h, const std::vector<uint8_t>& base) {
  const Gl& gl = _c.gl;
  const std::vector<uint8_t>* src = &base;
  std::vector<uint8_t>* dst = &_mipA;
  // Halves each side, never below 1, until both are 1: an 8x2 base gives 4x1, 2x1 and 1x1.
  for (int level = 1; w > 1 || h > 1; ++level) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    dst->resize(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        // The clamp matters once a side has shrunk to 1: with w = 1 both x0 and x1 are 0, so that
        // column counts twice and the sum still has four terms.
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int xx, int yy) { return static_cast<int>((*src)[(static_cast<size_t>(yy) * w + xx) * 4 + c]); };
          (*dst)[(static_cast<size_t>(y) * nw + x) * 4 + c] =
              static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
        }
      }
    gl.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst->data());
    w = nw;
    h = nh;
    src = dst;
    // The level just written is the next source, so the two scratch buffers swap roles and none is
    // read while being overwritten.
    dst = dst == &_mipA ? &_mipB : &_mipA;
  }
}

GLuint GlResources::TextureOf(const Texture* t) {
  const Gl& gl = _c.gl;
  if (!t) t = Texture::White().get();
  auto* tex = const_cast<Texture*>(t);
  if (tex->gpu.device == _c.generation && tex->gpu.version == tex->version()) return tex->gpu.id;
  // A name from another generation is dropped without a delete, because it belongs to a different
  // context. When only the version changed, the name is kept and its storage replaced.
  if (tex->gpu.device != _c.generation) {
    tex->gpu = GpuSlot{};
    gl.GenTextures(1, &tex->gpu.id);
    tex->gpu.device = _c.generation;
  }
  gl.BindTexture(GL_TEXTURE_2D, tex->gpu.id);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                tex->pixels().data());
  bool mips = tex->mipmaps && !tex->IsPlaceholder();
  if (mips) UploadMipmaps(tex->width(), tex->height(), tex->pixels());
  // A mipmap filter is chosen only when the smaller levels were uploaded; without them the texture
  // would be incomplete and could not be sampled properly.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tex->IsPlaceholder() ? GL_NEAREST : GL_LINEAR);
  GLint wrap = tex->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  tex->gpu.version = tex->version();
  return tex->gpu.id;
}

// The reference points into _meshes, so a later call that grows the vector invalidates it.
const MeshGpu& GlResources::MeshOf(const Mesh* m) {
  const Gl& gl = _c.gl;
  auto* mesh = const_cast<Mesh*>(m);
  if (mesh->gpu.device == _c.generation && mesh->gpu.version == mesh->version()) return _meshes[mesh->gpu.id];
  if (mesh->gpu.device != _c.generation) {
    mesh->gpu = GpuSlot{};
    uint32_t slot;
    if (!_freeMeshSlots.empty()) {
      slot = _freeMeshSlots.back();
      _freeMeshSlots.pop_back();
    } else {
      slot = static_cast<uint32_t>(_meshes.size());
      _meshes.emplace_back();
    }
    MeshGpu& g = _meshes[slot];
    gl.GenVertexArrays(1, &g.vao);
    gl.GenBuffers(1, &g.vbo);
    gl.GenBuffers(1, &g.ibo);
    mesh->gpu.id = slot;
    mesh->gpu.id2 = g.vao;
    mesh->gpu.device = _c.generation;
  }
  MeshGpu& g = _meshes[mesh->gpu.id];
  // Corners that are the same in every attribute become one vertex (meshes read from files
  // repeat them per triangle), so the vertex shader runs once for each.
  std::vector<float> data;
  const auto& v = mesh->vertices();
  const auto& n = mesh->normals();
  const auto& uv = mesh->uvs();
  data.reserve(v.size() * 8);
  std::vector<uint32_t> remap(v.size());
  std::unordered_map<std::string, uint32_t> unique;
  for (size_t i = 0; i < v.size(); ++i) {
    glm::vec3 nn = i < n.size() ? n[i] : glm::vec3(0, 1, 0);
    glm::vec2 tt = i < uv.size() ? uv[i] : glm::vec2(0.0f);
    const float corner[8] = {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tt.x, tt.y};
    // The key is the corner's 32 raw bytes, so equality is bitwise: 0.0 and -0.0 stay separate
    // vertices. The value offered is the index the corner will get if it is new.
    auto [it, added] = unique.try_emplace(std::string(reinterpret_cast<const char*>(corner), sizeof corner),
                                          static_cast<uint32_t>(data.size() / 8));
    if (added) data.insert(data.end(), std::begin(corner), std::end(corner));
    remap[i] = it->second;
  }
  std::vector<uint32_t> idx;
  for (uint32_t i : mesh->triangles())
    if (i < v.size()) idx.push_back(remap[i]);
  // Cuts a trailing partial triangle: 7 indices become 6.
  idx.resize(idx.size() / 3 * 3);
  gl.BindVertexArray(g.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound first.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
  // Locations 3 to 6 take the columns of iModel and 7 takes iColor; divisor 1 advances them once
  // per instance.
  for (GLuint a = 3; a < 8; ++a) {
    gl.EnableVertexAttribArray(a);
    gl.VertexAttribDivisor(a, 1);
  }
  gl.BindVertexArray(0);
  g.count = static_cast<GLsizei>(idx.size());
  // Holds until one triangle has corners whose UV bytes differ; a mesh without triangles keeps it
  // true.
  g.flatUvs = true;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const float* a = &data[idx[t] * 8];
    const float* b = &data[idx[t + 1] * 8];
    const float* c = &data[idx[t + 2] * 8];
    if (std::memcmp(a + 6, b + 6, 8) != 0 || std::memcmp(a + 6, c + 6, 8) != 0) g.flatUvs = false;
  }
  mesh->gpu.version = mesh->version();
  return g;
}

}  // namespace runtime
