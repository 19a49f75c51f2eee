# For those who have make; ./run.sh and ./test.sh do the same without it.
.PHONY: run test build
build:
	scripts/setup && scripts/build build
run:
	./run.sh
test:
	./test.sh
