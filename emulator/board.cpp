/*
 * Boots an image on an emulated big-endian MIPS processor and reports how the boot went. The
 * constructor builds the machine, loads the image and attaches hooks; run() then starts the
 * processor, and the rest happens in the hooks. They move phase_ forward from the boot ROM to the
 * kernel, feed stores and cache instructions to a cache model, and fill report_. The first call to
 * stop(), directly or through fault(), settles the ending.
 */
#include "emulator/board.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <memory>

#include "boot/memory_map.h"
#include "boot/packaging/host_io.h"
#include "emulator/boot_loader.h"
#include "emulator/cache_model.h"

namespace {

// The board's side of the hardware is written down here a second time, on purpose: a wrong number
// in the image must not find the same wrong number in the board.
constexpr uint32_t KSEG1 = 0xa0000000;
constexpr uint32_t UART_PHYSICAL = 0x18020000;
constexpr uint32_t UART_TRANSMIT = 0x00;
constexpr uint32_t UART_STATUS = 0x14;
constexpr uint32_t UART_READY = 0x20;
constexpr uint32_t PAGE_BYTES = 0x1000;

constexpr uint32_t NOP = 0x00000000;
// beq zero, zero, -1: the offset counts words from the delay slot, so -1 leads back to the branch
// itself.
constexpr uint32_t BRANCH_TO_SELF = 0x1000ffff;

// The image's code must lie within this many bytes of its start. Only they are searched for
// instructions to watch; the stream behind them is full of words that look like some.
constexpr uint32_t CODE_WINDOW = 0x2000;

// The instructions allowed for a boot: far more than any stream needs, yet soon spent by a loop
// that decodes nothing.
constexpr uint64_t BASE_BUDGET = 20'000'000;
constexpr uint64_t BUDGET_PER_IMAGE_BYTE = 4;
constexpr uint64_t BUDGET_PER_DECODED_BYTE = 2'000;

// Drops the segment bits, so that cached and uncached addresses of one byte compare equal:
// 0x98020000 and 0xb8020000 both give 0x18020000.
constexpr uint32_t physical(uint32_t address) { return address & 0x1fffffff; }

// The instructions that the board must see, because the processor ignores or hides their effect.
enum class watched { no, mtc0, ehb, sync, write_back_data, invalidate_instructions, move_sp, jr };

// The masks leave the register and offset fields free. 0x27bdffe0, addiu sp, sp, -32, counts as
// move_sp because bit 15 is set; an addiu that raises sp does not.
constexpr watched classify(uint32_t instruction) {
  if ((instruction & 0xffe007ff) == 0x40800000) return watched::mtc0;
  if (instruction == 0x000000c0) return watched::ehb;
  if (instruction == 0x0000000f) return watched::sync;
  if ((instruction & 0xfc1f0000) == 0xbc150000) return watched::write_back_data;
  if ((instruction & 0xfc1f0000) == 0xbc100000) return watched::invalidate_instructions;
  if ((instruction & 0xffff8000) == 0x27bd8000) return watched::move_sp;  // addiu sp, sp, -n
  if ((instruction & 0xfc1fffff) == 0x00000008) return watched::jr;
  return watched::no;
}

void check(uc_err error) {
  if (error != UC_ERR_OK) fail("emulator: ", uc_strerror(error));
}

// Good for one boot, and must stay where it was built: the hooks hold its address, and the
// emulator works in report_.ram.
class board {
 public:
  board(const boot_segment& segment, const board_setup& setup)
      : setup_(setup),
        image_(segment.image),
        placement_(setup.placement.value_or(segment.address)),
        caches_(setup.ram_size),
        uart_busy_reads_(setup.uart_busy_reads) {
    power_on();
    load_image(segment.entry - segment.address);
    attach_hooks();
  }

  boot_report run() && {
    // No instruction starts at the odd address 0xffffffff, and the two zeros set no limit of time
    // or count.
    const uc_err error = uc_emu_start(cpu_.get(), BOOT_ROM_ADDRESS, ~uint32_t{0}, 0, 0);
    fault("the processor stopped: ", uc_strerror(error));  // unless a hook has ended the boot
    cpu_.reset();
    return std::move(report_);
  }

 private:
  // In the order of a boot; on_watched_instruction() relies on it when it compares with >=. stop()
  // can jump to ended from any phase.
  enum class phase { boot_loader, startup, leaving_startup, boot_sequence, kernel, ended };

  void power_on() {
    uc_engine* cpu = nullptr;
    check(uc_open(UC_ARCH_MIPS, static_cast<uc_mode>(UC_MODE_MIPS32 | UC_MODE_BIG_ENDIAN), &cpu));
    cpu_.reset(cpu);
    check(uc_ctl_set_cpu_model(cpu, UC_CPU_MIPS32_24KC));

    report_.ram.resize(setup_.ram_size);
    for (uint32_t i = 0; i < setup_.ram_size; ++i) report_.ram[i] = junk_at(i);
    // The emulator uses the vector's own bytes as RAM, so the report needs no copy at the end, and
    // the vector must not be resized from here on.
    check(uc_mem_map_ptr(cpu, 0, setup_.ram_size, UC_PROT_ALL, report_.ram.data()));

    std::vector<uint8_t> rom;
    for (const uint32_t word : BOOT_ROM) append_big_endian(rom, word);
    check(uc_mem_map(cpu, physical(BOOT_ROM_ADDRESS), PAGE_BYTES, UC_PROT_READ | UC_PROT_EXEC));
    check(uc_mem_write(cpu, physical(BOOT_ROM_ADDRESS), rom.data(), rom.size()));
  }

  void load_image(uint32_t entry_offset) {
    if (physical(placement_) + image_.size() > setup_.ram_size) {
      fail("the boot file does not fit into RAM");
    }
    std::ranges::copy(image_, report_.ram.begin() + physical(placement_));

    // Register 5, for one, gets 0xdead0501. The value is odd, so a word access straight through a
    // register left like this raises an exception.
    for (uint32_t n = 1; n < 32; ++n) set_register(n, 0xdead0001 + (n << 8));
    for (uint32_t n = 0; n < 4; ++n) set_register(A0 + n, setup_.args[n]);
    set_register(T0, setup_.status);
    set_register(T1, setup_.kseg0_cache_mode);
    set_register(T9, placement_ + entry_offset);
  }

  // Turns a member function into a callback whose last argument is the board.
  template <auto member, typename... Args>
  static auto callback(uc_engine* /*cpu*/, Args... args, void* self) {
    return (static_cast<board*>(self)->*member)(args...);
  }

  template <auto member, typename... Args>
  void hook(int type, uint32_t first = 1, uint32_t last = 0) {  // by default at every address
    uc_hook handle{};
    // The cast to void* hides the signature from the compiler: Args must match what Unicorn passes
    // for this type of hook.
    auto* const function = reinterpret_cast<void*>(&callback<member, Args...>);
    check(uc_hook_add(cpu_.get(), &handle, type, function, this, uint64_t{first}, uint64_t{last}));
  }

  void attach_hooks() {
    check(uc_mmio_map(cpu_.get(), UART_PHYSICAL, PAGE_BYTES,
                      callback<&board::on_uart_read, uint64_t, unsigned>, this,
                      callback<&board::on_uart_write, uint64_t, unsigned, uint64_t>, this));
    hook<&board::on_block, uint64_t, uint32_t>(UC_HOOK_BLOCK);
    hook<&board::on_exception, uint32_t>(UC_HOOK_INTR);
    hook<&board::on_store, uc_mem_type, uint64_t, int, int64_t>(UC_HOOK_MEM_WRITE);
    hook<&board::on_bad_access, uc_mem_type, uint64_t, int, int64_t>(UC_HOOK_MEM_INVALID);

    for (uint32_t offset = 0; offset < CODE_WINDOW && offset + 4 <= image_.size(); offset += 4) {
      if (classify(load_big_endian(image_, offset)) == watched::no) continue;
      const auto watch = [this](uint32_t address) {
        hook<&board::on_watched_instruction, uint64_t, uint32_t>(UC_HOOK_CODE, address, address);
      };
      watch(placement_ + offset);
      // Hooks go by address, so both copies need one. If they coincide, a second hook would record
      // each event twice.
      if (placement_ != LINK_ADDRESS) watch(LINK_ADDRESS + offset);
    }
  }

  // Called before each straight run of instructions.
  void on_block(uint64_t block, uint32_t size) {
    const auto address = static_cast<uint32_t>(block);
    block_ = address;
    if (phase_ == phase::boot_loader) {
      if (address - BOOT_ROM_ADDRESS >= PAGE_BYTES) phase_ = phase::startup;
    } else if (phase_ == phase::leaving_startup) {
      // The jr hook fired in the block before, so this block is the jump's target.
      enter_boot_sequence();
    } else if (phase_ == phase::boot_sequence && address == KERNEL_LOAD_ADDRESS) {
      hand_off();
    }
    // Comes after the phase changes, since their checks may have just ended the boot. The ROM's
    // instructions are not counted.
    if (phase_ == phase::boot_loader || phase_ == phase::ended) return;

    if (phase_ == phase::boot_sequence && address - LINK_ADDRESS >= CODE_WINDOW) {
      fault("execution has left the running copy's code");
    } else if (size == 8 && word_at(address) == BRANCH_TO_SELF && word_at(address + 4) == NOP) {
      if (phase_ == phase::kernel) return stop(ending::hand_off, "");
      stop(ending::halt, text("the image has halted at ", hex(address)));
    } else if ((instructions_ += size / 4) > budget()) {
      fault("no progress after ", instructions_, " instructions");
    }
  }

  // With a 100,000-byte image and 1,000,000 bytes decoded, the limit is 20,000,000 + 400,000 +
  // 2,000,000,000 instructions. A loop that writes the same bytes again gains nothing, as
  // decoded_bytes follows the highest address reached.
  [[nodiscard]] uint64_t budget() const {
    return BASE_BUDGET + BUDGET_PER_IMAGE_BYTE * image_.size() +
           BUDGET_PER_DECODED_BYTE * report_.decoded_bytes;
  }

  void enter_boot_sequence() {
    phase_ = phase::boot_sequence;
    // The block that is starting has not been added to instructions_ yet, so it counts towards the
    // boot sequence.
    report_.startup_instructions = instructions_;
    report_.stack_top = get_register(SP) + ARGUMENT_SAVE_AREA;
    const uint32_t copied = word_aligned(image_.size());
    // The emulator itself does not serve stale code, so a missing cache pass would go unnoticed
    // without this; hardware could fetch old bytes at the link address.
    require_coherent(LINK_ADDRESS, LINK_ADDRESS + copied, "at the jump to the link address");
    if (!caches_.synced()) fault("no sync between the cache pass and the jump to the link address");
  }

  void hand_off() {
    phase_ = phase::kernel;
    report_.later_instructions = instructions_ - report_.startup_instructions;
    for (uint32_t n = 0; n < 4; ++n) report_.kernel_args[n] = get_register(A0 + n);
    require_coherent(KERNEL_LOAD_ADDRESS, LINK_ADDRESS, "at the hand-off");
    // If a stale line has just ended the boot, this stop() changes nothing.
    if (!setup_.run_kernel) stop(ending::hand_off, "");
  }

  void require_coherent(uint32_t begin, uint32_t end, const char* when) {
    const uint32_t ram_end = std::min(physical(end), setup_.ram_size);
    if (const auto line = caches_.first_stale_line(physical(begin), ram_end)) {
      fault("cache line ", hex(RAM_START + *line), " is stale ", when);
    }
  }

  void on_watched_instruction(uint64_t address, uint32_t /*size*/) {
    if (phase_ >= phase::kernel) return;
    using event = control_event::kind;
    const uint32_t instruction = word_at(static_cast<uint32_t>(address));
    // Unicorn calls this before the instruction runs, so sp still has its old value. With sp at
    // 0x80001000, addiu sp, sp, -32 gives 0x80000fe0. A cache instruction keeps its base register
    // and signed offset in the same fields.
    const uint32_t operand = get_register(instruction >> 21 & 31) +
                             static_cast<uint32_t>(static_cast<int16_t>(instruction));
    switch (classify(instruction)) {
      case watched::mtc0:
        report_.events.push_back(
            {event::mtc0, instruction >> 11 & 31, get_register(instruction >> 16 & 31)});
        break;
      case watched::ehb:
        report_.events.push_back({event::ehb});
        break;
      case watched::sync:
        report_.events.push_back({event::sync});
        caches_.sync();
        break;
      case watched::write_back_data:
        report_.events.push_back({event::write_back_data, operand});
        if (require_cached_ram(operand)) caches_.write_back_data(physical(operand));
        break;
      case watched::invalidate_instructions:
        report_.events.push_back({event::invalidate_instructions, operand});
        if (require_cached_ram(operand)) caches_.invalidate_instructions(physical(operand));
        break;
      case watched::move_sp:
        if (phase_ != phase::boot_sequence) break;
        report_.stack_depth = std::max(report_.stack_depth, report_.stack_top - operand);
        break;
      case watched::jr:  // the start-up's first absolute jump is its last instruction
        if (phase_ == phase::startup) phase_ = phase::leaving_startup;
        break;
      // A hook belongs to an address, and the word there may have changed since the image was
      // loaded.
      case watched::no:
        break;
    }
  }

  bool require_cached_ram(uint32_t address) {
    if (address - RAM_START < setup_.ram_size) return true;
    fault("cache operation outside RAM, on ", hex(address));
    return false;
  }

  void on_store(uc_mem_type /*type*/, uint64_t target, int size, int64_t /*value*/) {
    const auto address = static_cast<uint32_t>(target);
    // A UART store must go through KSEG1, the uncached window: 0xb8020000 passes, 0x98020000 is a
    // fault, though both reach the same register.
    if (physical(address) - UART_PHYSICAL < PAGE_BYTES && address != KSEG1 + physical(address)) {
      fault("UART write through the cache, at ", hex(address));
    }
    if (physical(address) >= setup_.ram_size) return;
    caches_.store(physical(address));
    if (phase_ == phase::boot_sequence && address >= KERNEL_LOAD_ADDRESS &&
        address < LINK_ADDRESS) {
      const uint32_t end = address + static_cast<uint32_t>(size);
      // A word stored at KERNEL_LOAD_ADDRESS + 8 raises this to 12; a store below the highest end
      // leaves it alone.
      report_.decoded_bytes = std::max(report_.decoded_bytes, end - KERNEL_LOAD_ADDRESS);
    }
  }

  bool on_bad_access(uc_mem_type /*type*/, uint64_t address, int /*size*/, int64_t /*value*/) {
    fault("access outside RAM, at ", hex(static_cast<uint32_t>(address)));
    // Tells Unicorn that the access was not repaired, so uc_emu_start() returns an error; stop()
    // has the first ending by then, and run()'s fault changes nothing.
    return false;
  }

  void on_exception(uint32_t number) { fault("processor exception ", number); }

  uint64_t on_uart_read(uint64_t offset, unsigned size) {
    if (offset != UART_STATUS || size != 4) fault("UART read other than of the line status word");
    // With uart_busy_reads at 2, the status reads 0, 0, then 0x20 until the next byte is stored.
    if (uart_busy_reads_ == 0) return UART_READY;
    --uart_busy_reads_;
    return 0;
  }

  void on_uart_write(uint64_t offset, unsigned size, uint64_t value) {
    if (offset != UART_TRANSMIT || size != 4) fault("UART write other than of the transmit word");
    if (uart_busy_reads_ != 0) fault("byte stored while the UART was busy");
    if (phase_ == phase::ended) return;
    uart_busy_reads_ = setup_.uart_busy_reads;
    report_.console += static_cast<char>(value);
    if (setup_.on_console) setup_.on_console(static_cast<char>(value));
  }

  // The first ending holds: the processor may run a little further before it stops.
  void stop(ending end, std::string reason) {
    if (phase_ == phase::ended) return;
    phase_ = phase::ended;
    report_.end = end;
    report_.reason = std::move(reason);
    uc_emu_stop(cpu_.get());
  }

  template <typename... Words>
  [[gnu::cold]] void fault(const Words&... words) {
    // block_ is where the current run of instructions starts, so the one at fault lies there or a
    // little further on.
    stop(ending::fault, text(words..., " (in the code at ", hex(block_), ")"));
  }

  [[nodiscard]] uint32_t word_at(uint32_t address) const {
    // Outside RAM, as in the boot ROM, a nop stands in: it is neither a watched instruction nor a
    // branch to itself.
    if (physical(address) + 4 > setup_.ram_size) return NOP;
    return load_big_endian(report_.ram, physical(address));
  }

  static constexpr uint32_t A0 = 4, T0 = 8, T1 = 9, T9 = 25, SP = 29;

  [[nodiscard]] uint32_t get_register(uint32_t number) const {
    uint32_t value = 0;
    uc_reg_read(cpu_.get(), UC_MIPS_REG_0 + static_cast<int>(number), &value);
    return value;
  }

  void set_register(uint32_t number, uint32_t value) {
    check(uc_reg_write(cpu_.get(), UC_MIPS_REG_0 + static_cast<int>(number), &value));
  }

  const board_setup& setup_;
  const std::span<const uint8_t> image_;
  const uint32_t placement_;
  boot_report report_;
  cache_model caches_;
  uint32_t uart_busy_reads_;
  phase phase_ = phase::boot_loader;
  uint32_t block_ = 0;
  uint64_t instructions_ = 0;
  // Declared last, hence destroyed first: if the constructor throws, the emulator closes while
  // report_.ram still exists.
  std::unique_ptr<uc_engine, decltype(&uc_close)> cpu_{nullptr, uc_close};
};

}  // namespace

boot_report boot(std::span<const uint8_t> boot_file, const board_setup& setup) {
  return board(read_boot_segment(boot_file), setup).run();
}
