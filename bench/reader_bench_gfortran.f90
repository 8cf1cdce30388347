! The reads of reader_bench.cpp done by gfortran's runtime: one internal
! list-directed read per answer line, timed per line.
!   gfortran -O2 -o reader_bench_gfortran bench/reader_bench_gfortran.f90
program reader_bench_gfortran
  implicit none
  integer, parameter :: n_reads = 400000
  character(len=100) :: value_lines(0:7), menu_lines(0:7)
  real(8) :: x, y, z, total
  integer :: i, j, k, choice
  integer(8) :: t0, t1, rate, checksum
  real(8) :: c0, c1

  value_lines(0) = '12.5 -3.25e-2 1.0D3 42 -7'
  value_lines(1) = '0.1, 0.2, 0.3, 1, 2'
  value_lines(2) = '  1.2345678901234567E+005   -9.8765432109876543E-003   3.1415926535897931  2147483647 -2147483648'
  value_lines(3) = '100 200 300 4 5'
  value_lines(4) = '2*0.5 1e-5 10 20'
  value_lines(5) = '-.5 5. +7.25d+01 0 000123'
  value_lines(6) = '1.0,2.0,3.0,4,5'
  value_lines(7) = '6.02214076e23 1.602176634e-19 -273.15 1000000 -1'
  menu_lines = [character(len=100) :: '3', '  12', '-1', '6', '2', '10', '0', '7']

  checksum = 0
  total = 0
  call system_clock(t0, rate)
  call cpu_time(c0)
  do k = 0, n_reads - 1
    read(value_lines(mod(k, 8)), *) x, y, z, i, j
    total = total + x + y + z
    checksum = checksum + i + j
  end do
  call system_clock(t1)
  call cpu_time(c1)
  print '(A,F8.1,A,F8.1,A)', 'three reals, two integers: ', 1d9 * dble(t1 - t0) / dble(rate) / n_reads, &
      ' ns/line wall', 1d9 * (c1 - c0) / n_reads, ' ns/line cpu'

  call system_clock(t0)
  call cpu_time(c0)
  do k = 0, n_reads - 1
    read(value_lines(mod(k, 8)), *) x, y, z
    total = total + x + y + z
  end do
  call system_clock(t1)
  call cpu_time(c1)
  print '(A,F8.1,A,F8.1,A)', 'three reals:               ', 1d9 * dble(t1 - t0) / dble(rate) / n_reads, &
      ' ns/line wall', 1d9 * (c1 - c0) / n_reads, ' ns/line cpu'

  call system_clock(t0)
  call cpu_time(c0)
  do k = 0, n_reads - 1
    read(menu_lines(mod(k, 8)), *) choice
    checksum = checksum + choice
  end do
  call system_clock(t1)
  call cpu_time(c1)
  print '(A,F8.1,A,F8.1,A)', 'menu answer:               ', 1d9 * dble(t1 - t0) / dble(rate) / n_reads, &
      ' ns/line wall', 1d9 * (c1 - c0) / n_reads, ' ns/line cpu'

  print '(A,I0,A,ES12.5)', 'checksum ', checksum, ' ', total
end program reader_bench_gfortran
