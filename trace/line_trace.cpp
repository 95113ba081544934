// A clang pass plugin that makes a program report each source line it
// reaches: before the first instruction of each line of a program's main.cpp
// it puts a call to `trace_line(line)`, and `trace_line(-line)` where a
// function of it returns, at a `return` or its closing brace. The function is defined in another unit (trace/step.cpp), so
// the optimiser can see neither into it nor past it: every call stays, in
// order, and every program-wide variable is in memory at each.
//
// It also writes, as JSON, what the runtime needs to show a step: for each
// program (named by the folder of its main.cpp), the lines it traces and its
// program-wide variables (name, C++ type, size and kind), from the debug
// information, which the unit is compiled with (-g) for this.
//
//   clang++ -g -fplugin=line_trace.so -fpass-plugin=line_trace.so \
//           -mllvm -line-trace-output=<file.json> ...
//
// A program with no line or no variable to trace, or a variable of a kind it
// cannot show, stops the compiler with a message.
#include "llvm/ADT/SmallString.h"
#include "llvm/IR/DebugInfoMetadata.h"
#include "llvm/IR/IRBuilder.h"
#include "llvm/IR/IntrinsicInst.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/PassManager.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Passes/PassPlugin.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace llvm;

static cl::opt<std::string> output("line-trace-output", cl::desc("Where the line trace writes its JSON"),
                                   cl::value_desc("file"));

namespace {

// The program a source file belongs to: "sidekind" for .../sidekind/main.cpp;
// empty for any other file (headers, the unit that includes the programs).
std::string programOf(const DIFile *file)
{
    if (!file || sys::path::filename(file->getFilename()) != "main.cpp")
        return "";
    SmallString<128> path(file->getDirectory());
    sys::path::append(path, file->getFilename());
    return sys::path::filename(sys::path::parent_path(path)).str();
}

struct Variable {
    std::string name, type, kind;
    uint64_t bits;
};

struct Program {
    std::set<unsigned> lines;
    std::vector<Variable> variables;
};

// The line an instruction belongs to, or 0 for one that does no work of its
// own: the line a block ends on is not run by jumping out of it. A return
// is traced on its own (below).
unsigned lineOf(const Instruction &instruction)
{
    if (isa<PHINode>(instruction) || isa<AllocaInst>(instruction) || isa<DbgInfoIntrinsic>(instruction) ||
        isa<ReturnInst>(instruction) || isa<UnreachableInst>(instruction))
        return 0;
    if (auto *branch = dyn_cast<BranchInst>(&instruction); branch && branch->isUnconditional())
        return 0;
    if (auto *intrinsic = dyn_cast<IntrinsicInst>(&instruction); intrinsic && intrinsic->isLifetimeStartOrEnd())
        return 0;
    if (isa<LoadInst>(instruction) && !instruction.user_empty() &&
        all_of(instruction.users(), [](const User *user) { return isa<ReturnInst>(user); }))
        return 0; // the value returned, loaded where it returns
    const DebugLoc &location = instruction.getDebugLoc();
    return location ? location.getLine() : 0;
}

// The line a block goes on from: the one all the blocks that jump to it end
// on (the parts of one condition, as a && b), or 0.
unsigned lineEntered(const BasicBlock &block)
{
    unsigned line = 0;
    for (const BasicBlock *from : predecessors(&block)) {
        const DebugLoc &location = from->getTerminator()->getDebugLoc();
        unsigned end = location ? location.getLine() : 0;
        if (end == 0 || (line != 0 && end != line))
            return 0;
        line = end;
    }
    return line;
}

// A variable's type as the runtime reads it: "float" (IEEE, 32, 64 or 128
// bits), "signed", "unsigned" or "bool"; empty for one it cannot read.
std::string kindOf(const DIType *type, uint64_t &bits, std::string &name)
{
    while (auto *derived = dyn_cast_or_null<DIDerivedType>(type)) {
        if (derived->getTag() != dwarf::DW_TAG_typedef && derived->getTag() != dwarf::DW_TAG_const_type &&
            derived->getTag() != dwarf::DW_TAG_volatile_type)
            return "";
        if (derived->getTag() == dwarf::DW_TAG_typedef && name.empty())
            name = derived->getName().str();
        type = derived->getBaseType();
    }
    auto *basic = dyn_cast_or_null<DIBasicType>(type);
    if (!basic)
        return "";
    if (name.empty())
        name = basic->getName().str();
    bits = basic->getSizeInBits();
    switch (basic->getEncoding()) {
    case dwarf::DW_ATE_float:
        return bits == 32 || bits == 64 || bits == 128 ? "float" : "";
    case dwarf::DW_ATE_signed:
    case dwarf::DW_ATE_signed_char:
        return "signed";
    case dwarf::DW_ATE_unsigned:
    case dwarf::DW_ATE_unsigned_char:
        return "unsigned";
    case dwarf::DW_ATE_boolean:
        return "bool";
    default:
        return "";
    }
}

// Stops the compiler with an error, as clang reports its own.
PreservedAnalyses fail(LLVMContext &context, const std::string &message)
{
    context.emitError("line trace: " + message);
    return PreservedAnalyses::all();
}

struct LineTrace : PassInfoMixin<LineTrace> {
    PreservedAnalyses run(Module &module, ModuleAnalysisManager &)
    {
        std::map<std::string, Program> programs;
        LLVMContext &context = module.getContext();
        FunctionCallee trace = module.getOrInsertFunction("trace_line", Type::getVoidTy(context),
                                                          Type::getInt32Ty(context));

        for (Function &function : module) {
            DISubprogram *subprogram = function.getSubprogram();
            std::string name = subprogram ? programOf(subprogram->getFile()) : "";
            if (name.empty() || function.isDeclaration())
                continue;
            Program &program = programs[name];
            for (BasicBlock &block : function) {
                unsigned current = lineEntered(block);
                std::vector<std::pair<Instruction *, int>> starts;
                for (Instruction &instruction : block) {
                    unsigned line = lineOf(instruction);
                    if (line != 0 && line != current)
                        starts.emplace_back(&instruction, current = line);
                    // Where it returns, `return` or the closing brace: minus the line.
                    if (isa<ReturnInst>(instruction)) {
                        const DebugLoc &location = instruction.getDebugLoc();
                        starts.emplace_back(&instruction, location ? -static_cast<int>(location.getLine()) : 0);
                    }
                }
                for (auto [instruction, line] : starts) {
                    IRBuilder<> builder(instruction);
                    builder.CreateCall(trace, {builder.getInt32(line)})->setDebugLoc(instruction->getDebugLoc());
                    if (line != 0)
                        program.lines.insert(std::abs(line));
                }
            }
        }

        for (GlobalVariable &global : module.globals()) {
            SmallVector<DIGlobalVariableExpression *, 1> expressions;
            global.getDebugInfo(expressions);
            for (DIGlobalVariableExpression *expression : expressions) {
                DIGlobalVariable *variable = expression->getVariable();
                std::string name = programOf(variable->getFile());
                if (name.empty())
                    continue;
                Variable traced{variable->getName().str(), "", "", 0};
                traced.kind = kindOf(variable->getType(), traced.bits, traced.type);
                if (traced.kind.empty())
                    return fail(context, name + "/main.cpp:" + std::to_string(variable->getLine()) + ": the variable " +
                                             traced.name + " is of a type the trace cannot show");
                programs[name].variables.push_back(traced);
            }
        }

        if (programs.empty())
            return fail(context, "no main.cpp in this unit, so no line to trace");
        json::Object all;
        for (auto &[name, program] : programs) {
            if (program.lines.empty())
                return fail(context, name + "/main.cpp has no line to trace");
            if (program.variables.empty())
                return fail(context, name + "/main.cpp has no program-wide variable to show");
            json::Array lines, variables;
            for (unsigned line : program.lines)
                lines.push_back(line);
            for (const Variable &variable : program.variables)
                variables.push_back(json::Object{{"name", variable.name},
                                                 {"type", variable.type},
                                                 {"kind", variable.kind},
                                                 {"bits", static_cast<int64_t>(variable.bits)}});
            all[name] = json::Object{{"lines", std::move(lines)}, {"variables", std::move(variables)}};
        }
        if (output.empty())
            return fail(context, "no -mllvm -line-trace-output=<file> to write to");
        std::error_code error;
        raw_fd_ostream file(output, error, sys::fs::OF_Text);
        if (error)
            return fail(context, "cannot write " + output + ": " + error.message());
        file << formatv("{0:2}", json::Value(std::move(all))) << "\n";
        return PreservedAnalyses::none();
    }
    static bool isRequired() { return true; }
};

} // namespace

extern "C" LLVM_ATTRIBUTE_WEAK PassPluginLibraryInfo llvmGetPassPluginInfo()
{
    return {LLVM_PLUGIN_API_VERSION, "LineTrace", LLVM_VERSION_STRING, [](PassBuilder &builder) {
                builder.registerPipelineStartEPCallback(
                    [](ModulePassManager &passes, OptimizationLevel) { passes.addPass(LineTrace()); });
            }};
}
