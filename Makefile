# The front door. Each target installs the Debian packages that it lacks and builds what it needs.
#
#   make run [KERNEL=file]     boot in QEMU on both roads; by default the demo kernel
#   make image KERNEL=file [OUT=file] [KERNEL_BSS_SIZE=n]
#   make test                  all tests
#   make bench [KERNEL=file]   instructions per decoded byte, with that file as the data
#   make lint                  clang-format, clang-tidy and shellcheck
#   make clean

OUT ?= build/zorvo.img

# The recipes read these from the environment, so that a file name may hold any character.
$(foreach name,KERNEL OUT KERNEL_BSS_SIZE,$(eval override export $(name) := $$(value $(name))))

.PHONY: all run image test bench lint clean
.NOTPARALLEL:

all:
	@tools/install-packages build
	@tools/build arm

image:
	@tools/install-packages build
	@tools/build arm wrapper
	@tools/make-image $(if $(KERNEL_BSS_SIZE),--bss-size "$$KERNEL_BSS_SIZE") "$$KERNEL" "$$OUT"

run: $(if $(KERNEL),image,all)
	@tools/install-packages run
	@tools/run $(if $(KERNEL),"$$OUT",build/arm/demo-image.img)

test: all
	@tools/install-packages run test
	@tools/build host
	@ctest --preset host --parallel $$(nproc)

bench: all
	@tools/install-packages run
	@tools/bench "$$KERNEL"

lint: all
	@tools/install-packages test lint
	@tools/lint

clean:
	rm -rf build
