#include "script_tick.h"

namespace support {
void ScriptTick::SetCallback(v8::Isolate* isolate, v8::Local<v8::Value> callback) {
  if (torn_down_) return;
  callback_.Reset(isolate, callback);
  // Ticks run in the context that handed over the function: a loop callback has no
  // current context of its own.
  context_.Reset(isolate, isolate->GetCurrentContext());
  if (timer_.Running() || !PrepareAsync(isolate)) return;
  timer_.Start(kPeriodMs, kResolutionMs, QueueTick, this);
}

bool ScriptTick::PrepareAsync(v8::Isolate* isolate) {
  if (async_ready_) return true;
  uv_loop_t* loop = node::GetCurrentEventLoop(isolate);
  if (!loop || uv_async_init(loop, &async_, OnTick) != 0) return false;
  // The tick alone does not keep the host running: script cannot stop it, so the host
  // ends when its own work is done.
  uv_unref(reinterpret_cast<uv_handle_t*>(&async_));
  async_.data = this;
  async_ready_ = true;
  isolate_ = isolate;
  node::AddEnvironmentCleanupHook(isolate, Teardown, this);
  return true;
}

void ScriptTick::QueueTick(void* self) {
  auto* tick = static_cast<ScriptTick*>(self);
  tick->pending_.fetch_add(1, std::memory_order_relaxed);
  uv_async_send(&tick->async_);
}

void ScriptTick::OnTick(uv_async_t* async) { static_cast<ScriptTick*>(async->data)->Deliver(); }

void ScriptTick::Deliver() {
  const uint32_t ticks = pending_.exchange(0, std::memory_order_relaxed);
  for (uint32_t i = 0; i < ticks && !torn_down_; ++i) {
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    v8::Context::Scope in_context(context);
    v8::Local<v8::Value> callback = callback_.Get(isolate_);
    if (!callback->IsFunction()) continue;
    v8::Local<v8::Value> argument = v8::Object::New(isolate_);
    // As any host callback: exceptions go to the host's uncaught-exception handling, and
    // next-tick work and promise reactions run afterwards.
    node::MakeCallback(isolate_, context->Global(), callback.As<v8::Function>(), 1, &argument,
                       node::async_context{0, 0});
  }
}

void ScriptTick::Teardown(void* self) {
  auto* tick = static_cast<ScriptTick*>(self);
  tick->timer_.Stop();
  tick->torn_down_ = true;
  uv_close(reinterpret_cast<uv_handle_t*>(&tick->async_), nullptr);
  tick->callback_.Reset();
  tick->context_.Reset();
}
}  // namespace support
