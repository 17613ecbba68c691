// The image area: images made from pixels, file bytes or a file, kept in the window's
// resource table; their pixels and size read back.

#include "shell/builtins/builtin_env.hpp"
#include "shell/builtins/image_resource.hpp"

namespace lumoq::shell {

namespace {

// A failure of the loader passes through. A success is moved into a shared resource in the calling
// window's table, and the reply is its rid.
Result<Reply> keep(BuiltinEnv& env, Result<ImageResource> image) {
  if (!image) return image.failure();
  return json_result(env.state.resources.add(std::make_shared<ImageResource>(std::move(*image))));
}

Result<Reply> new_image(BuiltinEnv& env, const BuiltinArgs& args) {
  // Arguments are read in the order rgba, width, height, and the first failure is the reply; the
  // size checks are left to image_from_rgba.
  Result<std::vector<std::uint8_t>> rgba = args.bytes("rgba");
  if (!rgba) return rgba.failure();
  Result<std::uint32_t> width = args.count("width");
  if (!width) return width.failure();
  Result<std::uint32_t> height = args.count("height");
  if (!height) return height.failure();
  return keep(env, image_from_rgba(std::move(*rgba), *width, *height));
}

Result<Reply> from_bytes(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::vector<std::uint8_t>> bytes = args.bytes("bytes");
  if (!bytes) return bytes.failure();
  return keep(env, image_from_file_bytes(*bytes));
}

Result<Reply> from_path(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::string> path = args.text("path");
  if (!path) return path.failure();
  return keep(env, image_from_path(*path));
}

// image.rgba and image.size share this typed lookup, so both take the image as "rid".
Result<std::shared_ptr<ImageResource>> image_arg(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<ResourceId> rid = args.rid("rid");
  if (!rid) return rid.failure();
  return env.state.resources.get<ImageResource>(*rid);
}

}  // namespace

void add_image_area(Implementations& table) {
  table["image.new"] = new_image;
  table["image.from_bytes"] = from_bytes;
  table["image.from_path"] = from_path;
  table["image.rgba"] = [](BuiltinEnv& env, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::shared_ptr<ImageResource>> image = image_arg(env, args);
    if (!image) return image.failure();
    // The pixels come back as raw bytes, width * height * 4 of them, not as JSON.
    return Reply(RawReply{(*image)->rgba});
  };
  table["image.size"] = [](BuiltinEnv& env, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::shared_ptr<ImageResource>> image = image_arg(env, args);
    if (!image) return image.failure();
    // For a 2 x 3 image this answers {"width":2,"height":3}.
    return json_result({{"width", (*image)->width}, {"height", (*image)->height}});
  };
}

}  // namespace lumoq::shell
